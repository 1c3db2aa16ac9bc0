#!/usr/bin/env python3
"""Checks a screenshot of the show's window against the fixed-step render, and the disk audio
output against the music. Usage: window_capture_check.py SHOT.rgb WIDTH HEIGHT REFERENCE.y4m
AUDIO.raw ARCHIVE"""
import struct
import sys
import zipfile

SCREEN_W, SCREEN_H = 512, 384


def ycbcr(r, g, b):
    """BT.601 studio range, as the Y4M writer converts."""
    return (16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255,
            128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255,
            128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255)


def picture_mean(shot, width, height):
    """Mean Y'CbCr of the picture inside the window (scaled to fit with 4:3 kept, centred), and the
    share of its pixels that are not black."""
    scale = min(width / SCREEN_W, height / SCREEN_H)
    w, h = int(SCREEN_W * scale), int(SCREEN_H * scale)
    x0, y0 = (width - w) // 2, (height - h) // 2
    total = [0, 0, 0]
    lit = count = 0
    for y in range(y0 + 2, y0 + h - 2, 2):
        row = shot[(y * width) * 3:(y * width + width) * 3]
        for x in range(x0 + 2, x0 + w - 2, 2):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            total[0] += r
            total[1] += g
            total[2] += b
            lit += (r | g | b) > 16
            count += 1
    return ycbcr(*(t / count for t in total)), lit / count


def reference_means(path):
    """Mean Y'CbCr of every frame of a 4:4:4 Y4M file."""
    with open(path, 'rb') as f:
        data = f.read()
    header_end = data.index(b'\n') + 1
    words = data[:header_end].split()
    width = int(next(w for w in words if w.startswith(b'W'))[1:])
    height = int(next(w for w in words if w.startswith(b'H'))[1:])
    plane = width * height
    means = []
    pos = header_end
    while pos < len(data):
        pos = data.index(b'\n', pos) + 1  # "FRAME"
        frame = data[pos:pos + 3 * plane]
        means.append(tuple(sum(frame[i * plane:(i + 1) * plane:7]) / len(frame[i * plane:(i + 1) * plane:7])
                           for i in range(3)))
        pos += 3 * plane
    return means


def wav_samples(archive):
    """The PCM data of "qv2.wav" from the archive, with its channel count and sample width."""
    data = zipfile.ZipFile(archive).read('qv2.wav')
    pos = 12
    fmt = None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b'fmt ':
            fmt = struct.unpack('<HHIIHH', body[:16])
        elif tag == b'data':
            return fmt, body
        pos += 8 + size + (size & 1)
    raise SystemExit('FAIL: qv2.wav has no data chunk')


def main():
    shot_path, width, height, reference, audio_path, archive = sys.argv[1:7]
    width, height = int(width), int(height)
    with open(shot_path, 'rb') as f:
        shot = f.read()
    if len(shot) != width * height * 3:
        raise SystemExit('FAIL: the screenshot has %d bytes, not %d' % (len(shot), width * height * 3))
    failures = 0

    mean, lit = picture_mean(shot, width, height)
    if lit < 0.05:
        print('FAIL: the window shows no picture (%.1f%% of it lit)' % (100 * lit))
        failures += 1
    else:
        frames = reference_means(reference)
        distances = [sum((a - b) ** 2 for a, b in zip(mean, m)) ** 0.5 for m in frames]
        best = min(range(len(distances)), key=distances.__getitem__)
        print('window mean Y\'CbCr %.1f %.1f %.1f; closest reference frame %.1f s at distance %.1f'
              % (mean + ((best + 1) / 10, distances[best])))
        if distances[best] > 12:
            print('FAIL: the window\'s picture matches no frame of the first 10 s of the show')
            failures += 1
        else:
            print('ok: the window shows the show\'s picture')

    (audio_format, channels, rate, _, _, bits), music = wav_samples(archive)
    with open(audio_path, 'rb') as f:
        played = f.read()
    # The mixer runs at 44100 Hz, 16-bit stereo: a track in that format comes out sample for
    # sample. Look for the first 4096 sample frames after the track's leading silence.
    if (audio_format, channels, rate, bits) != (1, 2, 44100, 16):
        print('skipped: the audio check needs a 44100 Hz 16-bit stereo track')
    else:
        start = next((i for i in range(0, len(music), 4) if music[i:i + 4] != b'\0\0\0\0'), None)
        opening = music[start:start + 4096 * 4] if start is not None else b''
        if not played.strip(b'\0'):
            print('FAIL: the disk audio output is silent (%d bytes)' % len(played))
            failures += 1
        elif len(opening) < 4096 * 4 or played.find(opening) < 0:
            print('FAIL: the disk audio output does not hold the music\'s opening samples')
            failures += 1
        else:
            print('ok: the disk audio output holds the music\'s opening samples')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
