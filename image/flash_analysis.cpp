// Flash counting frame by frame for the whole picture and every window: turning points with
// hysteresis, changes within the last second, and the moving extremes of each window's mean.
#include "image/flash_analysis.h"

#include <algorithm>
#include <cmath>

namespace {

// A strict rule is met only by passing the threshold, a non-strict one also by reaching it. With a
// change of 20, a difference of 20 meets a non-strict rule but not a strict one.
bool Exceeds(const FlashRule& rule, uint32_t difference) {
  return rule.strict ? difference > rule.change : difference >= rule.change;
}

// Keeps the frames of recent changes in a ring of FLASH_CHANGES_KEPT slots starting at changeHead.
// It drops those a second or more old, appends this one and reports half the count as flashes, and
// it always returns true. At 60 frames a second with changes kept at 10 and 40, a change at 75
// drops 10 (10 + 60 <= 75), keeps 40 and counts 2 changes, so 1 flash.
bool RecordChange(FlashTrack& track, uint32_t frame, uint32_t framesPerSecond, FlashChange& done) {
  // The changes of the second that ends at this one: frames after frame - framesPerSecond.
  while (track.changeCount > 0 && track.changes[track.changeHead] + framesPerSecond <= frame) {
    track.changeHead = uint8_t((track.changeHead + 1) % FLASH_CHANGES_KEPT);
    --track.changeCount;
  }
  // If the ring is still full after expiry, the oldest change makes room, so the count stays at
  // FLASH_CHANGES_KEPT and the flashes stop at 24.
  if (track.changeCount == FLASH_CHANGES_KEPT) {
    track.changeHead = uint8_t((track.changeHead + 1) % FLASH_CHANGES_KEPT);
    --track.changeCount;
  }
  track.changes[(track.changeHead + track.changeCount) % FLASH_CHANGES_KEPT] = frame;
  ++track.changeCount;
  // Integer halving: 3 changes within the second are 1 flash.
  done = {frame, track.changeCount / 2};
  return true;
}

// A turning point: the step from the one before is a change when it is large enough and its darker
// side dark enough.
bool Turn(FlashTrack& track, const FlashRule& rule, uint16_t value, uint32_t frame, uint32_t framesPerSecond,
          FlashChange& done) {
  bool changed = false;
  // The first turning point of a track only becomes lastTurn, because a change needs two turning
  // points.
  if (track.haveTurn) {
    const uint32_t step = uint32_t(std::abs(int(value) - int(track.lastTurn)));
    if (Exceeds(rule, step) && std::min(value, track.lastTurn) < rule.darkBelow) {
      changed = RecordChange(track, frame, framesPerSecond, done);
    }
  }
  // lastTurn moves on even when the step was too small or its darker side too bright, so the next
  // change is measured from this turning point.
  track.lastTurn = value;
  track.haveTurn = true;
  return changed;
}

uint16_t Clamp16(uint32_t v) { return uint16_t(std::min<uint32_t>(v, 65535u)); }

}  // namespace

bool FlashTrackAdd(FlashTrack& track, const FlashRule& rule, uint32_t frame, uint16_t value, uint32_t framesPerSecond,
                   FlashChange& done) {
  // The first value opens the range and the extreme at itself; nothing can have changed yet.
  if (!track.started) {
    track.started = true;
    track.low = track.high = track.extreme = value;
    track.lowFrame = track.highFrame = track.extremeFrame = frame;
    return false;
  }
  // Until a direction is known, the running low and high widen until they lie a rule's change
  // apart. Under the general rule, 30000, 32000, 37000 give a range of 7000 >= 6554. The low came
  // first, so the series is rising: the low at frame 0 becomes the first turning point and 37000
  // the extreme.
  if (track.direction == 0) {
    if (value > track.high) track.high = value, track.highFrame = frame;
    if (value < track.low) track.low = value, track.lowFrame = frame;
    if (!Exceeds(rule, uint32_t(track.high - track.low))) return false;
    // The earlier of the two extremes is the first turning point; the series heads to the later.
    const bool rising = track.highFrame > track.lowFrame;
    const bool changed = rising ? Turn(track, rule, track.low, track.lowFrame, framesPerSecond, done)
                                : Turn(track, rule, track.high, track.highFrame, framesPerSecond, done);
    track.extreme = rising ? track.high : track.low;
    track.extremeFrame = rising ? track.highFrame : track.lowFrame;
    track.direction = rising ? 1 : -1;
    return changed;
  }
  // Moving on in the current direction only carries the extreme along; it is not a turn.
  const bool further = track.direction > 0 ? value > track.extreme : value < track.extreme;
  if (further) {
    track.extreme = value;
    track.extremeFrame = frame;
    return false;
  }
  // A move back smaller than the rule's change leaves the extreme in place, so small wobbles are
  // not turns. A larger one makes the extreme a turning point, makes the current value the new
  // extreme and flips the direction.
  const uint32_t back = uint32_t(std::abs(int(track.extreme) - int(value)));
  if (!Exceeds(rule, back)) return false;
  const bool changed = Turn(track, rule, track.extreme, track.extremeFrame, framesPerSecond, done);
  track.extreme = value;
  track.extremeFrame = frame;
  track.direction = int8_t(-track.direction);
  return changed;
}

bool FlashTrackFinish(FlashTrack& track, const FlashRule& rule, uint32_t framesPerSecond, FlashChange& done) {
  // Direction 0 means no extreme is pending, so nothing completes. Because the direction is reset
  // below, a second call reports nothing.
  if (track.direction == 0) return false;
  const bool changed = Turn(track, rule, track.extreme, track.extremeFrame, framesPerSecond, done);
  track.direction = 0;
  return changed;
}

void FlashAnalysisBegin(FlashAnalysis& a, int width, int height, int pictureTop, int pictureHeight, double fps) {
  a = FlashAnalysis{};
  a.width = width;
  a.height = height;
  a.pictureTop = pictureTop;
  a.pictureHeight = pictureHeight;
  // Rounded to the nearest whole frame and at least 1: 29.97 gives 30 and 0.3 gives 1, which keeps
  // the divisions by framesPerSecond valid.
  a.framesPerSecond = uint32_t(std::max(1L, std::lround(fps)));
}

namespace {

// Seconds are added on demand: at 60 frames a second, frame 125 falls in second 2 and the vector
// grows to at least 3.
FlashSecond& SecondOf(FlashAnalysis& a, uint32_t frame) {
  const size_t second = frame / a.framesPerSecond;
  if (a.seconds.size() <= second) a.seconds.resize(second + 1);
  return a.seconds[second];
}

// A series index becomes a column and row of the window grid, with `across` windows per row. The
// whole-picture index and any beyond it give the default place with x = -1.
FlashPlace PlaceOf(const FlashAnalysis& a, size_t series) {
  const size_t windows = a.luminanceWindows.means.size();
  if (series >= windows) return {};
  return {int(series % size_t(a.luminanceWindows.across)), int(series / size_t(a.luminanceWindows.across))};
}

// The whole picture keeps only its largest count. Windows keep the largest count with its place,
// and the strict > keeps the earlier window on a tie; NoteRed does the same for red.
void NoteGeneral(FlashAnalysis& a, size_t series, const FlashChange& c, bool whole) {
  FlashSecond& s = SecondOf(a, c.frame);
  if (whole) {
    s.frameGeneralFlashes = std::max(s.frameGeneralFlashes, c.flashes);
  } else if (c.flashes > s.generalFlashes) {
    s.generalFlashes = c.flashes;
    s.generalAt = PlaceOf(a, series);
  }
}

void NoteRed(FlashAnalysis& a, size_t series, const FlashChange& c, bool whole) {
  FlashSecond& s = SecondOf(a, c.frame);
  if (whole) {
    s.frameRedFlashes = std::max(s.frameRedFlashes, c.flashes);
  } else if (c.flashes > s.redFlashes) {
    s.redFlashes = c.flashes;
    s.redAt = PlaceOf(a, series);
  }
}

}  // namespace

void FlashAnalysisAddScreen(FlashAnalysis& a, const uint32_t* argb) {
  const size_t n = size_t(a.width) * size_t(a.height);
  // Scratch buffers reused from screen to screen; resizing to the same size on later screens keeps
  // them.
  a.pixelLuminance.resize(n);
  a.pixelRed.resize(n);
  MeasurePixels(argb, n, a.pixelLuminance.data(), a.pixelRed.data());
  FlashAnalysisAddMeasured(a, a.pixelLuminance.data(), a.pixelRed.data());
}

void FlashAnalysisAddMeasured(FlashAnalysis& a, const uint32_t* luminance, const uint32_t* red) {
  MeasureWindows(luminance, a.width, a.height, a.luminanceWindows);
  MeasureWindows(red, a.width, a.height, a.redWindows);
  // One series per window plus the whole picture, which takes the last index.
  const size_t windows = a.luminanceWindows.means.size(), series = windows + 1;
  // The picture mean covers only its own rows, across the full width.
  const size_t pictureOffset = size_t(a.pictureTop) * size_t(a.width);
  const size_t picturePixels = size_t(a.pictureHeight) * size_t(a.width);
  const uint32_t frameLuminance = MeanOf(luminance + pictureOffset, picturePixels);
  const uint32_t frameRed = MeanOf(red + pictureOffset, picturePixels);
  a.frameLuminance.push_back(float(double(frameLuminance) / LUMINANCE_ONE));
  a.frameRed.push_back(float(double(frameRed) / RED_UNITS));
  const uint32_t span = a.framesPerSecond + 1;  // frames up to a second apart
  // Buffers are sized on the first frame from that frame's window count, so later frames must give
  // the same count.
  if (a.generalTracks.empty()) {
    a.generalTracks.resize(series);
    a.redTracks.resize(series);
    a.blockValues.resize(series * span);
    a.suffixLow.resize(series * span);
    a.suffixHigh.resize(series * span);
    a.prefixLow.resize(series);
    a.prefixHigh.resize(series);
  }
  const uint32_t frame = a.frames++;
  const uint32_t place = frame % span;
  // Frames fall into blocks of span. The last span frames are positions 0..place of this block
  // plus place+1..span-1 of the block before. At 2 frames a second (span 3), frame 4 has place 1:
  // frames 3 and 4 come from the prefix and frame 2 from the suffix at position 2. In the first
  // block, or at a block's last position, the prefix alone covers the window.
  const bool previousBlock = frame >= span && place + 1 < span;
  uint16_t* values = a.blockValues.data() + size_t(place) * series;
  FlashSecond& second = SecondOf(a, frame);
  double widest = 0;
  size_t widestAt = 0;
  for (size_t i = 0; i < series; ++i) {
    const bool whole = i == windows;
    const uint16_t v = Clamp16(whole ? frameLuminance : a.luminanceWindows.means[i]);
    const uint16_t r = Clamp16(whole ? frameRed : a.redWindows.means[i]);
    FlashChange change;
    if (FlashTrackAdd(a.generalTracks[i], GENERAL_FLASH_RULE, frame, v, a.framesPerSecond, change)) {
      NoteGeneral(a, i, change, whole);
    }
    FlashTrack& redTrack = a.redTracks[i];
    // A series that has been 0 from its start stays as it is on another 0.
    const bool idle = r == 0 && redTrack.started && redTrack.direction == 0 && redTrack.high == 0;
    if (!idle && FlashTrackAdd(redTrack, RED_FLASH_RULE, frame, r, a.framesPerSecond, change)) {
      NoteRed(a, i, change, whole);
    }
    // The moving extremes over the last `span` frames: this block's prefix and, for the frames
    // of the window that lie in the block before, that block's suffix.
    values[i] = v;
    uint16_t& low = a.prefixLow[i];
    uint16_t& high = a.prefixHigh[i];
    // The prefix restarts at each block's first position.
    if (place == 0) {
      low = high = v;
    } else {
      low = std::min(low, v);
      high = std::max(high, v);
    }
    uint16_t lowest = low, highest = high;
    if (previousBlock) {
      lowest = std::min(lowest, a.suffixLow[size_t(place + 1) * series + i]);
      highest = std::max(highest, a.suffixHigh[size_t(place + 1) * series + i]);
    }
    // The swing is measured on luminance only, as a fraction of LUMINANCE_ONE.
    const double swing = double(highest - lowest) / LUMINANCE_ONE;
    if (whole) {
      second.frameSwing = std::max(second.frameSwing, swing);
    } else if (swing > widest) {
      widest = swing;
      widestAt = i;
    }
  }
  // Each frame's widest window is checked against the second's worst so far, with ties keeping the
  // lower index.
  if (widest > second.swing) {
    second.swing = widest;
    second.swingAt = PlaceOf(a, widestAt);
  }
  // The suffixes are built before the next block overwrites blockValues, walking from the last
  // position back. Values 5, 9, 3 give suffix lows 3, 3, 3 and highs 9, 9, 3.
  if (place + 1 == span) {
    // The block is complete: its suffix extremes serve the next block.
    for (uint32_t p = span; p-- > 0;) {
      const uint16_t* row = a.blockValues.data() + size_t(p) * series;
      uint16_t* lows = a.suffixLow.data() + size_t(p) * series;
      uint16_t* highs = a.suffixHigh.data() + size_t(p) * series;
      if (p + 1 == span) {
        std::copy(row, row + series, lows);
        std::copy(row, row + series, highs);
        continue;
      }
      const uint16_t* nextLows = lows + series;
      const uint16_t* nextHighs = highs + series;
      for (size_t i = 0; i < series; ++i) {
        lows[i] = std::min(row[i], nextLows[i]);
        highs[i] = std::max(row[i], nextHighs[i]);
      }
    }
  }
}

void FlashAnalysisFinish(FlashAnalysis& a) {
  const size_t windows = a.luminanceWindows.means.size();
  // Every track still heading toward an extreme gets its last turning point closed, which may
  // complete one more change at that extreme's frame.
  for (size_t i = 0; i < a.generalTracks.size(); ++i) {
    const bool whole = i == windows;
    FlashChange change;
    if (FlashTrackFinish(a.generalTracks[i], GENERAL_FLASH_RULE, a.framesPerSecond, change)) {
      NoteGeneral(a, i, change, whole);
    }
    if (FlashTrackFinish(a.redTracks[i], RED_FLASH_RULE, a.framesPerSecond, change)) NoteRed(a, i, change, whole);
  }
}

FlashTotals FlashAnalysisTotals(const FlashAnalysis& a) {
  FlashTotals t;
  for (size_t s = 0; s < a.seconds.size(); ++s) {
    const FlashSecond& second = a.seconds[s];
    // The strict > keeps the earliest second on ties; the whole-picture figures are kept only as
    // maxima, without a second.
    if (second.generalFlashes > t.generalFlashes) t.generalFlashes = second.generalFlashes, t.generalSecond = int(s);
    if (second.redFlashes > t.redFlashes) t.redFlashes = second.redFlashes, t.redSecond = int(s);
    if (second.swing > t.swing) t.swing = second.swing, t.swingSecond = int(s);
    t.frameGeneralFlashes = std::max(t.frameGeneralFlashes, second.frameGeneralFlashes);
    t.frameRedFlashes = std::max(t.frameRedFlashes, second.frameRedFlashes);
    t.frameSwing = std::max(t.frameSwing, second.frameSwing);
  }
  return t;
}
