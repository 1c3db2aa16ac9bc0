// The flash report: a recording analysed by the photosensitivity rules (general and red flashes,
// the whole picture and every window, per second), printed, judged against a limit and charted.
#pragma once

#include <string>

#include "app/recording_reader.h"
#include "image/flash_analysis.h"

constexpr int EXIT_FLASH_LIMIT = 5;  // the recording passes a limit of the report

struct FlashReportRequest {
  std::string path;          // a .y4m file or a folder of PNG frames
  double fps = 60;           // frames a second of a folder of PNG frames
  std::string chart;         // the chart's PNG file; empty: the recording's name + ".flashes.png"
  int flashLimit = 0;        // the most flashes allowed in a second; 0 also allows no swing of 0.08
  double startSeconds = 0;   // the time of the first frame, for the times printed
};

// Reads every frame of the recording into the analysis (begun here). On a frame that cannot be
// read returns false with a message naming the file.
bool AnalyseRecording(RecordingReader& reader, FlashAnalysis& analysis, std::string& error);

// Whether the totals pass the limit: more flashes (general or red, any window or the whole
// picture) in a second than flashLimit, or with flashLimit 0 (gentle mode's promise) a window
// whose mean moves by SWING_LIMIT or more within a second.
bool FlashLimitPassed(const FlashTotals& totals, int flashLimit);

// The report as printed: totals, the worst seconds with their time and place, the verdict.
std::string FlashReportText(const FlashReportRequest& request, const RecordingReader& reader,
                            const FlashAnalysis& analysis);

// --flash-report: analyses, prints, writes the chart. Returns EXIT_NORMAL within the limit,
// EXIT_FLASH_LIMIT past it, EXIT_FATAL_DATA for a recording that cannot be read and
// EXIT_RECORD_FAILED when the chart cannot be written (with a message on standard error).
int RunFlashReport(const FlashReportRequest& request);
