// The flash report: a recording read frame by frame into the flash analysis, the worst seconds
// printed, a verdict against the limit, and a chart of the whole picture and the worst window.
#include "app/flash_report.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/recorder.h"
#include "base/fatal.h"
#include "image/flash_chart.h"
#include "image/png_writer.h"

namespace {

// Per-pixel luminance and red of a recorded frame, each s x s block of an enlarged screen
// averaged into one screen pixel.
struct ScreenMaps {
  // luminance and red hold one value per screen pixel. bigLuminance and bigRed hold the
  // full-resolution measurements, are used only when the scale is above 1, and are reused from
  // frame to frame.
  std::vector<uint32_t> luminance, red, bigLuminance, bigRed;
};
// At scale 1 the frame is measured straight into the screen maps. Otherwise every recorded pixel
// is measured, and each s x s block is averaged with integer division. At s = 2, block values 10,
// 20, 30 and 41 sum to 101 and give 25.
void MeasureRecorded(const RecordingReader& reader, const std::vector<uint32_t>& argb, ScreenMaps& maps) {
  const int s = reader.scale, width = reader.width / s, height = reader.height / s;
  const size_t n = size_t(reader.width) * size_t(reader.height);
  if (s == 1) {
    maps.luminance.resize(n);
    maps.red.resize(n);
    MeasurePixels(argb.data(), n, maps.luminance.data(), maps.red.data());
    return;
  }
  maps.bigLuminance.resize(n);
  maps.bigRed.resize(n);
  MeasurePixels(argb.data(), n, maps.bigLuminance.data(), maps.bigRed.data());
  // Columns or rows left over when the recorded size is not a multiple of s fall outside every
  // block and are ignored.
  maps.luminance.assign(size_t(width) * size_t(height), 0);
  maps.red.assign(size_t(width) * size_t(height), 0);
  const uint32_t area = uint32_t(s * s);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t l = 0, r = 0;
      for (int dy = 0; dy < s; ++dy) {
        const size_t row = size_t(y * s + dy) * size_t(reader.width) + size_t(x * s);
        for (int dx = 0; dx < s; ++dx) l += maps.bigLuminance[row + size_t(dx)], r += maps.bigRed[row + size_t(dx)];
      }
      maps.luminance[size_t(y) * size_t(width) + size_t(x)] = l / area;
      maps.red[size_t(y) * size_t(width) + size_t(x)] = r / area;
    }
  }
}

std::string PlaceText(const FlashPlace& place) {
  // A negative x stands for the whole picture rather than a window.
  if (place.x < 0) return "the whole picture";
  return "window at " + std::to_string(place.x) + "," + std::to_string(place.y);
}

// The window the chart follows: where the most flashes are, else the widest swing.
FlashPlace WorstPlace(const FlashAnalysis& analysis, const FlashTotals& totals) {
  // The choice goes in order: the second with the most general flashes, then red flashes, then the
  // widest swing, and the top-left window when none applies.
  if (totals.generalFlashes > 0) return analysis.seconds[size_t(totals.generalSecond)].generalAt;
  if (totals.redFlashes > 0) return analysis.seconds[size_t(totals.redSecond)].redAt;
  if (totals.swingSecond >= 0) return analysis.seconds[size_t(totals.swingSecond)].swingAt;
  return {0, 0};
}

std::string DefaultChartName(const std::string& path) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name + ".flashes.png";
}

// Reads the recording again for the mean luminance of one window, frame by frame, and the
// changes it makes.
bool WindowSeries(const FlashReportRequest& request, FlashPlace place, uint32_t framesPerSecond,
                  std::vector<float>& series, std::vector<uint32_t>& changes, std::string& error) {
  // This is a second pass from the first frame, separate from the analysis, that follows only one
  // window.
  RecordingReader reader;
  if (!OpenRecording(request.path, request.fps, reader, error)) return false;
  std::vector<uint32_t> argb;
  ScreenMaps maps;
  FlashTrack track;
  FlashChange change;
  // The loop ends both at the last frame and on a read failure. Returning error.empty() tells the
  // two apart.
  for (uint32_t frame = 0; ReadRecordingFrame(reader, argb, error); ++frame) {
    MeasureRecorded(reader, argb, maps);
    const int width = reader.width / reader.scale;
    uint64_t sum = 0;
    for (int y = place.y; y < place.y + FLASH_WINDOW_HEIGHT; ++y) {
      for (int x = place.x; x < place.x + FLASH_WINDOW_WIDTH; ++x) sum += maps.luminance[size_t(y) * size_t(width) + size_t(x)];
    }
    // The window's mean is normalised by LUMINANCE_ONE for the chart. It is capped at 65535 so it
    // fits the 16-bit value the flash track takes.
    const uint32_t mean = uint32_t(sum / FLASH_WINDOW_PIXELS);
    series.push_back(float(double(mean) / LUMINANCE_ONE));
    if (FlashTrackAdd(track, GENERAL_FLASH_RULE, frame, uint16_t(std::min<uint32_t>(mean, 65535)), framesPerSecond, change)) {
      changes.push_back(change.frame);
    }
  }
  // Finishing the track reports a change still pending after the last frame.
  if (FlashTrackFinish(track, GENERAL_FLASH_RULE, framesPerSecond, change)) changes.push_back(change.frame);
  return error.empty();
}

bool WriteChart(const FlashReportRequest& request, const FlashAnalysis& analysis, const FlashTotals& totals,
                const std::string& chartPath, std::string& error) {
  FlashChartData data;
  data.fps = double(analysis.framesPerSecond);
  data.startSeconds = request.startSeconds;
  data.frame = analysis.frameLuminance;
  const FlashPlace place = WorstPlace(analysis, totals);
  // With no window means, the window series is skipped and the chart shows only the whole picture.
  // A WindowSeries failure stops the chart only when it left an error message.
  if (analysis.luminanceWindows.means.empty() ||
      !WindowSeries(request, place, analysis.framesPerSecond, data.window, data.changes, error)) {
    if (!error.empty()) return false;
  }
  for (const FlashSecond& second : analysis.seconds) {
    // A second is marked if either a window or the whole picture flashed in it.
    data.flashSeconds.push_back(second.generalFlashes > 0 || second.frameGeneralFlashes > 0);
    data.redSeconds.push_back(second.redFlashes > 0 || second.frameRedFlashes > 0);
  }
  data.limit = SWING_LIMIT;
  data.title = "FLASH REPORT: " + std::filesystem::path(request.path).filename().string() +
               "   MEAN LUMINANCE OVER TIME (S); WORST " + PlaceText(place) + " (170X128)";
  std::vector<uint32_t> pixels(size_t(FLASH_CHART_WIDTH) * FLASH_CHART_HEIGHT);
  const Image image{FLASH_CHART_WIDTH, FLASH_CHART_HEIGHT, pixels.data(), 0};
  DrawFlashChart(image, data);
  // Written under another name first and renamed over the chart, so that it is never half made.
  const std::string temporary = chartPath + ".part";
  if (!WritePng(temporary.c_str(), image)) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    error = "cannot write " + chartPath;
    return false;
  }
  std::error_code failed;
  std::filesystem::rename(temporary, chartPath, failed);
  if (failed) {
    // The same error code is reused for the clean-up removal. The message reported is the write
    // failure either way.
    std::filesystem::remove(temporary, failed);
    error = "cannot write " + chartPath;
    return false;
  }
  return true;
}

}  // namespace

bool AnalyseRecording(RecordingReader& reader, FlashAnalysis& analysis, std::string& error) {
  std::vector<uint32_t> argb;
  ScreenMaps maps;
  bool begun = false;
  while (ReadRecordingFrame(reader, argb, error)) {
    const int width = reader.width / reader.scale, height = reader.height / reader.scale;
    // The analysis is begun on the first frame read. The picture band is the HEIGHT rows centred
    // on the screen, so a screen 40 rows taller than HEIGHT starts it at row 20.
    if (!begun) FlashAnalysisBegin(analysis, width, height, (height - HEIGHT) / 2, HEIGHT, reader.fps);
    begun = true;
    MeasureRecorded(reader, argb, maps);
    FlashAnalysisAddMeasured(analysis, maps.luminance.data(), maps.red.data());
  }
  // The read error is checked first, so a failing file is reported as such rather than as "no
  // frames".
  if (!error.empty()) return false;
  if (!begun) {
    error = reader.path + ": no frames";
    return false;
  }
  FlashAnalysisFinish(analysis);
  return true;
}

bool FlashLimitPassed(const FlashTotals& t, int flashLimit) {
  // Despite the name, a true result means the limit was exceeded. With a limit of 2, a second with
  // 3 flashes in any window or the whole picture returns true.
  const int most = std::max({t.generalFlashes, t.redFlashes, t.frameGeneralFlashes, t.frameRedFlashes});
  if (most > flashLimit) return true;
  // A limit of 0 also fails any single flash through the check above.
  return flashLimit == 0 && std::max(t.swing, t.frameSwing) >= SWING_LIMIT;
}

std::string FlashReportText(const FlashReportRequest& request, const RecordingReader& reader,
                            const FlashAnalysis& analysis) {
  const FlashTotals t = FlashAnalysisTotals(analysis);
  std::string text;
  char line[512];
  const double fps = double(analysis.framesPerSecond);
  std::snprintf(line, sizeof line, "flash report of %s: %u frames at %g frames a second (%dx%d, scale %d), %.2f s\n",
                request.path.c_str(), analysis.frames, reader.fps, reader.width, reader.height, reader.scale,
                analysis.frames / fps);
  text += line;
  std::snprintf(line, sizeof line,
                "windows of %dx%d screen pixels (341x256 of a 1024x768 picture) at all %dx%d positions on the %dx%d "
                "screen, and the whole %dx%d picture\n",
                FLASH_WINDOW_WIDTH, FLASH_WINDOW_HEIGHT, analysis.luminanceWindows.across, analysis.luminanceWindows.down,
                analysis.width, analysis.height, analysis.width, analysis.pictureHeight);
  text += line;
  text += "                  general flashes   red flashes   widest swing       (most in one second)\n";
  std::snprintf(line, sizeof line, "  whole picture   %15d %13d %14.4f\n", t.frameGeneralFlashes, t.frameRedFlashes,
                t.frameSwing);
  text += line;
  std::snprintf(line, sizeof line, "  any window      %15d %13d %14.4f\n", t.generalFlashes, t.redFlashes, t.swing);
  text += line;
  // The worst seconds: most flashes first, then the widest swing.
  std::vector<size_t> order(analysis.seconds.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A second's score adds the larger of its window and whole-picture general counts to the larger
  // of its red counts. Ties sort by swing, and the stable sort keeps earlier seconds first among
  // equal ones.
  const auto score = [&](size_t i) {
    const FlashSecond& s = analysis.seconds[i];
    return std::max({s.generalFlashes, s.frameGeneralFlashes}) + std::max(s.redFlashes, s.frameRedFlashes);
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (score(a) != score(b)) return score(a) > score(b);
    return analysis.seconds[a].swing > analysis.seconds[b].swing;
  });
  text += "worst seconds (time from the first frame";
  text += request.startSeconds != 0 ? " plus --start" : "";
  text += "; a window by its top-left corner on the screen):\n";
  for (size_t k = 0; k < std::min<size_t>(order.size(), 5); ++k) {
    const FlashSecond& s = analysis.seconds[order[k]];
    // Seconds are indexed from the first frame, so index 3 with --start 10 prints 13.0-14.0 s.
    const double from = request.startSeconds + double(order[k]);
    const int general = std::max(s.generalFlashes, s.frameGeneralFlashes);
    // The general count is placed at its window when the window count reaches the maximum, and
    // otherwise at the whole picture.
    std::snprintf(line, sizeof line, "  %7.1f-%.1f s: %d general flashes (%s), %d red (%s), swing %.4f (%s)\n", from,
                  from + 1.0, general,
                  general == 0                      ? "-"
                  : s.generalFlashes >= general     ? PlaceText(s.generalAt).c_str()
                                                    : "the whole picture",
                  std::max(s.redFlashes, s.frameRedFlashes),
                  s.redFlashes > 0 ? PlaceText(s.redAt).c_str() : "-", s.swing, PlaceText(s.swingAt).c_str());
    text += line;
  }
  // The wording of the verdict follows the two meanings of the limit that FlashLimitPassed checks.
  if (request.flashLimit == 0) {
    std::snprintf(line, sizeof line, "limit: no flash and no window moving by %.2f within a second: %s\n", SWING_LIMIT,
                  FlashLimitPassed(t, 0) ? "EXCEEDED" : "kept");
  } else {
    std::snprintf(line, sizeof line, "limit: at most %d flashes in any second: %s\n", request.flashLimit,
                  FlashLimitPassed(t, request.flashLimit) ? "EXCEEDED" : "kept");
  }
  text += line;
  return text;
}

// The report is printed before the chart is written. A chart that cannot be written returns
// EXIT_RECORD_FAILED even when the limit was also exceeded.
int RunFlashReport(const FlashReportRequest& request) {
  RecordingReader reader;
  FlashAnalysis analysis;
  std::string error;
  if (!OpenRecording(request.path, request.fps, reader, error) || !AnalyseRecording(reader, analysis, error)) {
    std::fprintf(stderr, "qvdemo: %s\n", error.c_str());
    return EXIT_FATAL_DATA;
  }
  std::fputs(FlashReportText(request, reader, analysis).c_str(), stdout);
  const std::string chart = request.chart.empty() ? DefaultChartName(request.path) : request.chart;
  const FlashTotals totals = FlashAnalysisTotals(analysis);
  if (!WriteChart(request, analysis, totals, chart, error)) {
    std::fprintf(stderr, "qvdemo: %s\n", error.c_str());
    return EXIT_RECORD_FAILED;
  }
  std::printf("chart: %s\n", chart.c_str());
  return FlashLimitPassed(totals, request.flashLimit) ? EXIT_FLASH_LIMIT : EXIT_NORMAL;
}
