// Golden frames: the whole show rendered at its fixed step, the screen buffer's FNV-1a 64 digest at
// moments spread over all seven parts compared with the digests stored in tests/golden/frames.txt.
// On a difference the rendered frame is written as a PNG into the build folder. After an intended
// change of the picture, QV_UPDATE_GOLDEN=1 ctest -R Golden stores the new digests.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/png_writer.h"
#include "app/recorder.h"
#include "app/show.h"
#include "app/timeline.h"
#include "base/fnv1a.h"

namespace {

const std::string GOLDEN_FILE = std::string(QV_SOURCE_DIR) + "/tests/golden/frames.txt";

struct GoldenFrame {
  int frame = 0;
  uint64_t digest = 0;
};

struct GoldenSet {
  int fps = 0;
  std::vector<GoldenFrame> frames;
};

// "fps N", then one "frame digest" line per moment; '#' starts a comment.
bool ReadGoldenSet(const std::string& path, GoldenSet& set, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "fps") {
      words >> set.fps;
    } else {
      GoldenFrame golden;
      std::string digest;
      golden.frame = std::atoi(first.c_str());
      if (!(words >> digest) || digest.size() != 16) {
        error = path + ":" + std::to_string(lineNumber) + ": expected a frame number and a 16-digit digest";
        return false;
      }
      golden.digest = std::strtoull(digest.c_str(), nullptr, 16);
      set.frames.push_back(golden);
    }
  }
  if (set.fps <= 0 || set.frames.empty()) {
    error = path + ": needs an fps line and at least one frame";
    return false;
  }
  return true;
}

struct RenderedFrame {
  uint64_t digest = 0;
  float clock = 0.0f;
  int part = 0;
  bool bandsBlack = false;
  double litShare = 0.0;  // share of the 512 x 256 frame that is not black
};

void WriteGoldenSet(const std::string& path, const GoldenSet& set, const std::vector<RenderedFrame>& rendered) {
  std::ofstream out(path);
  out << "# FNV-1a 64 digests of the 512x384 screen buffer at moments of the show rendered at a fixed\n"
         "# step (qvdemo --record, --bench and the golden-frame test render the same frames).\n"
         "# After an intended change of the picture: QV_UPDATE_GOLDEN=1 ctest -R Golden\n"
         "# To look at frame N: qvdemo --record frames/ --fps <fps> --frames <N + 1>, then frames/frame_<N>.png\n"
      << "fps " << set.fps << "\n";
  for (size_t i = 0; i < set.frames.size(); ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%d %016" PRIx64 "  # %.2f s, part %d\n", set.frames[i].frame, rendered[i].digest,
                  double(rendered[i].clock), rendered[i].part);
    out << line;
  }
}

}  // namespace

TEST(Golden, ShowFramesMatchTheirDigests) {
  ASSERT_TRUE(std::filesystem::exists("do0z.avi")) << "do0z.avi is missing from the build folder: build the content target";
  GoldenSet set;
  std::string error;
  ASSERT_TRUE(ReadGoldenSet(GOLDEN_FILE, set, error)) << error;

  std::vector<RenderedFrame> rendered(set.frames.size());
  std::vector<bool> seen(set.frames.size(), false);
  std::vector<int> partsSeen;
  int frames = 0;
  ShowConfig config = HeadlessShowConfig(set.fps);
  config.onFrame = [&](int frame, float clock, const uint32_t* screen) {
    ++frames;
    if (partsSeen.empty() || partsSeen.back() != timeline.currentPart) partsSeen.push_back(timeline.currentPart);
    for (size_t i = 0; i < set.frames.size(); ++i) {
      if (set.frames[i].frame != frame) continue;
      RenderedFrame& r = rendered[i];
      r.digest = Fnv1a64(screen, size_t(WIDTH) * SCREEN_HEIGHT * sizeof(uint32_t));
      r.clock = clock;
      r.part = timeline.currentPart;
      const int top = (SCREEN_HEIGHT - HEIGHT) / 2;
      r.bandsBlack = true;
      for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        if (y >= top && y < top + HEIGHT) continue;
        for (int x = 0; x < WIDTH; ++x) r.bandsBlack = r.bandsBlack && (screen[y * WIDTH + x] & 0xFFFFFF) == 0;
      }
      int lit = 0;
      for (int p = top * WIDTH; p < (top + HEIGHT) * WIDTH; ++p) lit += (screen[p] & 0xFFFFFF) != 0;
      r.litShare = double(lit) / (WIDTH * HEIGHT);
      seen[i] = true;
      if (r.digest != set.frames[i].digest && std::getenv("QV_UPDATE_GOLDEN") == nullptr) {
        std::string png = "golden-frame-" + std::to_string(frame) + "-actual.png";
        if (FILE* file = std::fopen(png.c_str(), "wb")) {
          WriteScreenPng(file, screen);
          std::fclose(file);
        }
        ADD_FAILURE() << "frame " << frame << " (" << clock << " s, part " << r.part << ") has digest " << std::hex
                      << r.digest << ", expected " << set.frames[i].digest << std::dec << "; the rendered frame is "
                      << std::filesystem::absolute(png).string()
                      << ". If the change is intended: QV_UPDATE_GOLDEN=1 ctest -R Golden";
      }
    }
    return true;
  };
  ASSERT_EQ(RunShow(config), 0);

  // The run is the whole show, part after part, with exactly the frames a recording has.
  EXPECT_EQ(frames, ShowFrameCount(set.fps));
  EXPECT_EQ(partsSeen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  for (size_t i = 0; i < set.frames.size(); ++i) {
    ASSERT_TRUE(seen[i]) << "frame " << set.frames[i].frame << " is beyond the show's " << frames << " frames";
    // Whatever the digests, a golden frame shows a picture inside black bands.
    EXPECT_TRUE(rendered[i].bandsBlack) << "frame " << set.frames[i].frame;
    EXPECT_GT(rendered[i].litShare, 0.05) << "frame " << set.frames[i].frame << " is nearly black";
  }
  if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
    WriteGoldenSet(GOLDEN_FILE, set, rendered);
    std::printf("stored new digests in %s\n", GOLDEN_FILE.c_str());
  }
}
