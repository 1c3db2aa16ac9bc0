// Gentle mode: the frame's mean luminance is kept within a narrow band around what was shown in the
// last second and around the level the show rests at, by fading the frame toward black or white
// just enough.
#include "app/gentle.h"

#include <algorithm>
#include <cstring>

#include "app/gentle_regions.h"
#include "image/blit.h"
#include "image/image.h"
#include "image/linear_mix.h"
#include "image/red_limit.h"

GentleState gentle;

namespace {

constexpr uint32_t BLACK = PackColour(0, 0, 0, 255);
constexpr uint32_t WHITE = PackColour(255, 255, 255, 255);
constexpr size_t FRAME_OFFSET = size_t(WIDTH) * (SCREEN_HEIGHT - HEIGHT) / 2;
constexpr size_t FRAME_PIXELS = size_t(WIDTH) * HEIGHT;
constexpr size_t SCREEN_PIXELS = size_t(WIDTH) * SCREEN_HEIGHT;

constexpr int PICTURE_TOP = (SCREEN_HEIGHT - HEIGHT) / 2;
// The windows' bands are narrowed by this much when a mix is chosen, for what rounding the mix to
// bytes and limiting its red may move a window; the mix is measured before it is shown.
constexpr uint32_t MIX_MARGIN_UNITS = uint32_t((MIX_LUMINANCE_ERROR + RED_LIMIT_LUMINANCE_ERROR) / 2 * LUMINANCE_ONE);

// The narrowest band a frame is faded into: one step of a fade's amount moves the luminance by
// less than this, so some amount always lands in it.
constexpr double MIN_BAND = 0.02;

struct Band {
  double low, high;
  bool Holds(double luminance) const { return luminance >= low && luminance <= high; }
};

// Where the next frame's luminance may lie without making a flash: within GENTLE_SWING of every
// frame shown in the span.
Band SafeBand() {
  double lowest = gentle.levels.front().luminance, highest = lowest;
  for (const GentleLevel& level : gentle.levels) {
    lowest = std::min(lowest, level.luminance);
    highest = std::max(highest, level.luminance);
  }
  return {highest - GENTLE_SWING, lowest + GENTLE_SWING};
}

double RestingLevel() {
  gentle.sorted.clear();
  for (const GentleLevel& level : gentle.drawn) gentle.sorted.push_back(level.luminance);
  const auto rank = gentle.sorted.begin() + std::ptrdiff_t(double(gentle.sorted.size() - 1) * GENTLE_REST_RANK);
  std::nth_element(gentle.sorted.begin(), rank, gentle.sorted.end());
  return *rank;
}

// The safe band, narrowed to GENTLE_SWING around the resting level. Where the two barely meet or
// not at all (the show moved on to another level), the stretch of the safe band nearest the resting
// level, MIN_BAND wide: the shown level moves toward it as fast as the safe band lets it, and beats
// do not push it back.
Band AllowedBand(double resting) {
  const Band safe = SafeBand();
  const Band near{std::max(safe.low, resting - GENTLE_SWING), std::min(safe.high, resting + GENTLE_SWING)};
  if (near.high - near.low >= MIN_BAND) return near;
  const double low = std::clamp(resting - MIN_BAND / 2, safe.low, safe.high - MIN_BAND);
  return {low, low + MIN_BAND};
}

// The amount (0-255, the weight of the picture) of a fade of `counts` toward `colour` whose
// luminance lies in the band, the one nearest the picture (255) or nearest the colour (0); -1 when
// none does. Toward black or white the luminance moves one way along the amounts, so a binary
// search finds where it enters the band; any other colour is scanned.
int FadeAmountInBand(const ChannelCounts& counts, uint32_t colour, Band band, bool nearPicture) {
  const int start = nearPicture ? 255 : 0, end = nearPicture ? 0 : 255, step = nearPicture ? -1 : 1;
  const auto at = [&](int a) { return MeanLuminanceFaded(counts, a, colour); };
  const double first = at(start);
  if (band.Holds(first)) return start;
  if (colour == BLACK || colour == WHITE) {
    // Amounts from `start` up to `beyond` (exclusive of `inside`) lie beyond the same edge as the first.
    const bool above = first > band.high;
    const auto beyondEdge = [&](double l) { return above ? l > band.high : l < band.low; };
    if (beyondEdge(at(end))) return -1;
    int beyond = start, inside = end;
    while (std::abs(inside - beyond) > 1) {
      const int middle = (beyond + inside) / 2;
      (beyondEdge(at(middle)) ? beyond : inside) = middle;
    }
    return band.Holds(at(inside)) ? inside : -1;
  }
  for (int a = start + step; a != end + step; a += step) {
    if (band.Holds(at(a))) return a;
  }
  return -1;
}

void Remember(double luminance) { gentle.levels.push_back({gentle.time, luminance}); }

void Forget(std::vector<GentleLevel>& levels, double seconds) {
  const auto kept = std::find_if(levels.begin(), levels.end(),
                                 [&](const GentleLevel& level) { return gentle.time - level.time <= seconds; });
  levels.erase(levels.begin(), kept);
}

}  // namespace

void GentleReset() {
  gentle = GentleState{};
  GentleRegionsReset();
}

void GentleSetOn(bool on) {
  if (on && !gentle.on) GentleStartAfresh(false);
  gentle.on = on;
}

void GentleStartAfresh(bool fromBlack) {
  gentle.levels.clear();
  gentle.drawn.clear();
  gentle.pictureCurrent = false;
  gentle.time = 0.0;
  gentle.lastAmount = 255;
  GentleRegionsReset();
  if (!fromBlack) return;
  Remember(0.0);
  // The black screen the show starts on is the screen shown before the first frame.
  gentle.picture.assign(SCREEN_PIXELS, 0u);
  MeasureRegions(gentle.picture.data(), WIDTH, SCREEN_HEIGHT, PICTURE_TOP, HEIGHT, gentle.regions);
  RegionsRemember(gentle.regions.means, 0.0);
}

namespace {

// The frame's own rule (its mean against the frames of the last second and the resting level):
// fills gentle.picture and gentle.shownCounts. Returns false when the frame shows a level that is
// not to be remembered (a flat frame at a fresh start).
bool FrameRule(const uint32_t* screen, const ChannelCounts& counts, double luminance, bool flat) {
  Image frame{WIDTH, HEIGHT, gentle.picture.data() + FRAME_OFFSET, 0};
  gentle.lastAmount = 255;
  // At a fresh start the frame is shown as it is; a flat one there sets no level (a white flash is
  // no level to move from).
  if (gentle.levels.empty()) {
    std::memcpy(gentle.picture.data(), screen, SCREEN_PIXELS * sizeof(uint32_t));
    gentle.shownCounts = counts;
    return !flat;
  }
  const Band band = AllowedBand(RestingLevel());
  if (band.Holds(luminance)) {
    std::memcpy(gentle.picture.data(), screen, SCREEN_PIXELS * sizeof(uint32_t));
    gentle.shownCounts = counts;
    return true;
  }
  // A flat frame has no picture of its own: the picture shown before, tinted toward its colour as
  // far as the band allows, keeps the beat without a blank frame.
  if (flat && gentle.pictureCurrent) {
    const uint32_t colour = screen[FRAME_OFFSET];
    const int amount = FadeAmountInBand(gentle.shownCounts, colour, band, false);
    if (amount >= 0) {
      std::memcpy(gentle.picture.data(), gentle.previous.data(), SCREEN_PIXELS * sizeof(uint32_t));
      FadeToColour(frame, amount, colour);
      FadeCounts(gentle.shownCounts, amount, colour, gentle.shownCounts);
      gentle.lastAmount = amount;
      return true;
    }
  }
  // Too bright: faded toward black; too dark: toward white. Every level between the frame's and
  // the colour's is passed on the way, so some amount lands in the band.
  const uint32_t colour = luminance > band.high ? BLACK : WHITE;
  const int amount = std::max(0, FadeAmountInBand(counts, colour, band, true));
  std::memcpy(gentle.picture.data(), screen, SCREEN_PIXELS * sizeof(uint32_t));
  FadeToColour(frame, amount, colour);
  FadeCounts(counts, amount, colour, gentle.shownCounts);
  gentle.lastAmount = amount;
  return true;
}

// The windows' rule on the candidate in gentle.picture, whose measure is in `regions`: when a window
// leaves its band, the candidate is mixed with the screen shown before (gentle.previous) as far as
// every window allows, and measured again. Weight 0 is the screen shown before itself, which every
// band holds, so this ends with a screen that keeps every window within its band. Returns true when
// the picture changed.
bool RegionRule(RegionMeans& regions) {
  if (RegionsHold(regions.means, gentle.time)) return false;
  gentle.mixed.resize(SCREEN_PIXELS);
  int weight = RegionsMixWeight(regions.means, gentle.time, MIX_MARGIN_UNITS);
  for (;;) {
    if (weight <= 0) {
      std::memcpy(gentle.mixed.data(), gentle.previous.data(), SCREEN_PIXELS * sizeof(uint32_t));
    } else {
      MixLinear(gentle.previous.data(), gentle.picture.data(), SCREEN_PIXELS, weight, gentle.mixed.data());
      LimitSaturatedRed(gentle.mixed.data() + FRAME_OFFSET, FRAME_PIXELS);
    }
    MeasureRegions(gentle.mixed.data(), WIDTH, SCREEN_HEIGHT, PICTURE_TOP, HEIGHT, regions);
    if (weight <= 0 || RegionsHold(regions.means, gentle.time)) break;
    weight = weight * 3 / 4;
  }
  gentle.picture.swap(gentle.mixed);
  return true;
}

}  // namespace

const uint32_t* GentleFrame(const uint32_t* screen, double step) {
  if (!gentle.on) return screen;
  gentle.time += step;
  Forget(gentle.levels, GENTLE_SPAN_SECONDS);
  Forget(gentle.drawn, GENTLE_REST_SECONDS);

  ChannelCounts counts;
  const bool flat = CountChannels(screen + FRAME_OFFSET, FRAME_PIXELS, counts);
  const double luminance = MeanLuminance(counts);
  gentle.drawn.push_back({gentle.time, luminance});
  // What was shown last is the screen shown before this one.
  gentle.picture.swap(gentle.previous);
  gentle.picture.resize(SCREEN_PIXELS);
  const bool previousShown = gentle.pictureCurrent || gentleRegions.any;
  if (!previousShown) gentle.previous.clear();

  const bool remember = FrameRule(screen, counts, luminance, flat);
  bool recount = LimitSaturatedRed(gentle.picture.data() + FRAME_OFFSET, FRAME_PIXELS);
  MeasureRegions(gentle.picture.data(), WIDTH, SCREEN_HEIGHT, PICTURE_TOP, HEIGHT, gentle.regions);
  if (previousShown && gentle.previous.size() == SCREEN_PIXELS) recount = RegionRule(gentle.regions) || recount;
  if (recount) CountChannels(gentle.picture.data() + FRAME_OFFSET, FRAME_PIXELS, gentle.shownCounts);
  gentle.pictureCurrent = true;
  if (remember) {
    Remember(MeanLuminance(gentle.shownCounts));
    RegionsRemember(gentle.regions.means, gentle.time);
  }
  return gentle.picture.data();
}

const uint32_t* GentleHeld(const uint32_t* screen) {
  return gentle.on && gentle.pictureCurrent ? gentle.picture.data() : screen;
}
