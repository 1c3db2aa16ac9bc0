#!/usr/bin/env python3
"""Checks a screenshot of the show's window against the fixed-step render, and the disk audio
output against the music. Usage: window_capture_check.py SHOT.rgb WIDTH HEIGHT REFERENCE.y4m
AUDIO.raw ARCHIVE, or window_capture_check.py --lit SHOT.rgb WIDTH HEIGHT: exit code 0 when the
window shows a picture."""
import struct
import subprocess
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


def wav_samples(data):
    """The PCM data of a WAV file, with its format fields."""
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
    raise SystemExit('FAIL: the music has no data chunk')


def music_samples(archive):
    """The music the show plays from the archive, as 44100 Hz 16-bit stereo samples, and whether
    they are the file's own (a WAV) or decoded by another decoder than the mixer's (ffmpeg's)."""
    pack = zipfile.ZipFile(archive)
    names = {name.lower(): name for name in pack.namelist()}
    if 'qv2.wav' in names:
        (audio_format, channels, rate, _, _, bits), pcm = wav_samples(pack.read(names['qv2.wav']))
        if (audio_format, channels, rate, bits) != (1, 2, 44100, 16):
            return None, True
        return pcm, True
    if 'qv2.ogg' not in names:
        raise SystemExit('FAIL: the archive holds no music')
    decoded = subprocess.run(['ffmpeg', '-v', 'error', '-i', 'pipe:0', '-f', 's16le', '-ac', '2', '-ar', '44100', '-'],
                             input=pack.read(names['qv2.ogg']), stdout=subprocess.PIPE, check=True)
    return decoded.stdout, False


def holds_opening(played, music, exact):
    """Whether the played audio holds the first 4096 sample frames after the music's leading
    silence: byte for byte when the music is PCM; within 2 steps a sample when it was decoded by
    another decoder (decoders of a lossy format may round differently), found by a short stretch
    that matches exactly."""
    start = next((i for i in range(0, len(music), 4) if music[i:i + 4] != b'\0\0\0\0'), None)
    opening = music[start:start + 4096 * 4] if start is not None else b''
    if len(opening) < 4096 * 4:
        return False
    if exact:
        return played.find(opening) >= 0
    wanted = struct.unpack('<%dh' % (len(opening) // 2), opening)
    for probe in range(0, 4096 - 64, 64):
        at = played.find(opening[probe * 4:probe * 4 + 256])
        while at >= 0:
            begin = at - probe * 4
            if begin >= 0 and begin + len(opening) <= len(played):
                got = struct.unpack('<%dh' % len(wanted), played[begin:begin + len(opening)])
                if all(abs(a - b) <= 2 for a, b in zip(got, wanted)):
                    return True
            at = played.find(opening[probe * 4:probe * 4 + 256], at + 1)
    return False


LIT_SHARE = 0.05  # a picture: at least this share of its pixels not black


def main():
    if sys.argv[1] == '--lit':
        shot_path, width, height = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        with open(shot_path, 'rb') as f:
            shot = f.read()
        lit = picture_mean(shot, width, height)[1] if len(shot) == width * height * 3 else 0
        sys.exit(0 if lit >= LIT_SHARE else 1)
    shot_path, width, height, reference, audio_path, archive = sys.argv[1:7]
    width, height = int(width), int(height)
    with open(shot_path, 'rb') as f:
        shot = f.read()
    if len(shot) != width * height * 3:
        raise SystemExit('FAIL: the screenshot has %d bytes, not %d' % (len(shot), width * height * 3))
    failures = 0

    mean, lit = picture_mean(shot, width, height)
    if lit < LIT_SHARE:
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

    music, exact = music_samples(archive)
    with open(audio_path, 'rb') as f:
        played = f.read()
    # The mixer runs at 44100 Hz, 16-bit stereo: a track in that format comes out sample for
    # sample. Look for the first 4096 sample frames after the track's leading silence.
    if music is None:
        print('skipped: the audio check needs a 44100 Hz 16-bit stereo track')
    elif not played.strip(b'\0'):
        print('FAIL: the disk audio output is silent (%d bytes)' % len(played))
        failures += 1
    elif not holds_opening(played, music, exact):
        print('FAIL: the disk audio output does not hold the music\'s opening samples')
        failures += 1
    else:
        print('ok: the disk audio output holds the music\'s opening samples')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
