// Tests of reading motion files into an object's keys, and their rejection.
#include <gtest/gtest.h>

#include "base/fatal.h"
#include "scene/scene.h"
#include "tests/support/chunks.h"
#include "tests/support/motion_file.h"

namespace {

using testsupport::ChunkFromBytes;
using testsupport::MissingChunk;
using testsupport::MotionFile;
using testsupport::MotionRecord;

// Builds a record whose three channels can be told apart: component k of position, rotation and
// scale is base + k, base + 10 + k and base + 20 + k, so channel c holds base + 10c + k. Tension,
// continuity and bias grow with k, so it shows which component each channel picks.
MotionRecord Record(int time, float base) {
  MotionRecord r;
  r.time = time;
  for (int k = 0; k < 3; ++k) {
    r.position[k] = base + k;
    r.rotation[k] = base + 10 + k;
    r.scale[k] = base + 20 + k;
    r.tension[k] = 0.1f * (k + 1);
    r.continuity[k] = 0.2f * (k + 1);
    r.bias[k] = -0.3f * (k + 1);
  }
  return r;
}

TEST(LoadMotionTest, TwoRecordsMakeTwoTcbKeysPerChannel) {
  const std::string file = MotionFile({Record(0, 1), Record(30, 100)});
  // The rejection cases below report 108 bytes for one record, so 200 bytes for two records means
  // 92 bytes per record after 16 leading bytes.
  ASSERT_EQ(file.size(), 200u);
  SceneObject object;
  ASSERT_EQ(object.LoadMotion(ChunkFromBytes(file)), 1);
  ASSERT_NE(object.motion, nullptr);
  const MotionChannel* channels[3] = {&object.motion->position, &object.motion->rotation,
                                      &object.motion->scale};
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(channels[c]->count, 2) << c;
    const MotionKey* first = channels[c]->first;
    const MotionKey* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(first->time, 0);
    EXPECT_EQ(second->time, 30);
    // Keys read from a file get curve 1, the TCB curve used in the segment tests.
    EXPECT_EQ(first->curve, 1);
    EXPECT_EQ(second->curve, 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(first->value[k], 1.0f + 10 * c + k) << c << k;
      EXPECT_EQ(second->value[k], 100.0f + 10 * c + k) << c << k;
    }
    // Each channel takes its own component of the tension, continuity and bias vectors.
    EXPECT_EQ(first->tension, 0.1f * (c + 1));
    EXPECT_EQ(first->continuity, 0.2f * (c + 1));
    EXPECT_EQ(first->bias, -0.3f * (c + 1));
  }
  // The file fills only position, rotation and scale; the alpha and fov channels stay empty.
  EXPECT_EQ(object.motion->alpha.count, 0);
  EXPECT_EQ(object.motion->fov.count, 0);
}

TEST(LoadMotionTest, ZeroKeysGiveAnEmptyMotionWithDefaults) {
  SceneObject object;
  ASSERT_EQ(object.LoadMotion(ChunkFromBytes(MotionFile({}))), 1);
  ASSERT_NE(object.motion, nullptr);
  // With every channel empty, Animate writes the defaults: scale 1, alpha 1 and fov 34.7.
  object.Animate(1.0f);
  EXPECT_EQ(object.scale[2], 1.0f);
  EXPECT_EQ(object.alpha, 1.0f);
  EXPECT_EQ(object.fov, 34.7f);
}

TEST(LoadMotionTest, CountIsBelievedOnlyAsFarAsTheFileHoldsWholeRecords) {
  struct Case {
    const char* what;
    int32_t keyCount;
    int records;
    int cutBytes;  // bytes removed from the end of the file
    int expectedKeys;
  };
  // The number of keys is the stored count clipped to the whole records present, and a negative
  // count reads as none. So the last case keeps 1 of 3 records, and cutting 10 bytes leaves 2
  // whole records out of 3.
  const Case cases[] = {
      {"huge count", 0x7FFFFFFF, 2, 0, 2},
      {"negative count", -5, 2, 0, 0},
      {"last record cut short", 3, 3, 10, 2},
      {"count below the records", 1, 3, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<MotionRecord> records;
    for (int i = 0; i < c.records; ++i) records.push_back(Record(i * 10, float(i)));
    // Writes version 2, with the stored count set to keyCount no matter how many records follow.
    std::string file = MotionFile(records, 2, c.keyCount);
    file.resize(file.size() - c.cutBytes);
    SceneObject object;
    ASSERT_EQ(object.LoadMotion(ChunkFromBytes(file)), 1) << c.what;
    EXPECT_EQ(object.motion->position.count, c.expectedKeys) << c.what;
    EXPECT_EQ(object.motion->scale.count, c.expectedKeys) << c.what;
  }
}

TEST(LoadMotionTest, RejectionsKeepThePreviousMotionAndNameTheSizeAndTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
    bool missing = false;  // no file at all rather than these bytes
  };
  std::string wrongVersion = MotionFile({Record(0, 1)}, 1);
  std::string badMagic = MotionFile({Record(0, 1)});
  badMagic[0] = 'X';
  const Case cases[] = {
      {"version 1", wrongVersion, "ERROR: Invalid version in Motion memchunk (size 108) should be 2"},
      {"bad magic", badMagic, "ERROR: Error Reading Motion memchunk (size 108)"},
      {"too short", std::string("QMOT\x02\0\0\0", 8), "ERROR: Error Reading Motion memchunk (size 8)"},
      {"missing file", std::string(), "ERROR: Error Reading Motion memchunk (size 0)", true},
  };
  for (const Case& c : cases) {
    SceneObject object;
    // A motion holding a single fov key marks the state before the failed load, so the pointer
    // check at the end can show it was kept.
    object.motion = std::make_unique<Motion>();
    Motion* previous = object.motion.get();
    previous->AddFovKey();
    // Each rejection must raise the data problem count, so the count is taken before the load.
    const int problems = DataProblemCount();
    testing::internal::CaptureStderr();
    EXPECT_EQ(object.LoadMotion(c.missing ? MissingChunk("path2.mot") : ChunkFromBytes(c.bytes, "path2.mot")), 0)
        << c.what;
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(c.message), std::string::npos) << c.what << ": " << report;
    EXPECT_NE(report.find("path2.mot: not a motion file the show can read"), std::string::npos) << c.what << ": " << report;
    EXPECT_GT(DataProblemCount(), problems) << c.what;
    EXPECT_EQ(object.motion.get(), previous) << c.what;
  }
}

TEST(LoadMotionTest, AcceptedFileReplacesTheMotion) {
  SceneObject object;
  object.motion = std::make_unique<Motion>();
  object.motion->AddFovKey();
  // The old motion's fov key is gone after a successful load, which shows the motion was replaced
  // rather than merged.
  ASSERT_EQ(object.LoadMotion(ChunkFromBytes(MotionFile({Record(5, 2)}))), 1);
  EXPECT_EQ(object.motion->fov.count, 0);
  EXPECT_EQ(object.motion->position.count, 1);
}

}  // namespace
