// Tests of motion keys, the Hermite weights, linear and TCB segments and SceneObject::Animate.
#include "scene/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/scene.h"

namespace {

// One key for AddPositionKeys. Curve 0 makes a linear segment and 1 a TCB one; AnimateTest shows
// that a curve 2 segment is not evaluated.
struct KeyDef {
  int time;
  float x;
  int curve;
  float tension = 0, continuity = 0, bias = 0;
};

// Fills a position channel with keys whose value is (x, 2x, 3x).
void AddPositionKeys(Motion& motion, const std::vector<KeyDef>& keys) {
  for (const KeyDef& def : keys) {
    MotionKey* key = motion.AddPositionKey();
    key->time = def.time;
    key->value[0] = def.x;
    key->value[1] = 2 * def.x;
    key->value[2] = 3 * def.x;
    key->curve = def.curve;
    key->tension = def.tension;
    key->continuity = def.continuity;
    key->bias = def.bias;
  }
}

// An object whose clock stands at t after one Animate call.
void AnimateAt(SceneObject& object, float t) {
  // Animate adds its argument to localTime, so resetting the clock first puts it exactly at t.
  object.localTime = 0;
  object.Animate(t);
}

TEST(MotionKeysTest, AppendLinksKeysInOrderOnTheirOwnChannel) {
  Motion motion;
  MotionKey* a = motion.AddRotationKey();
  MotionKey* b = motion.AddRotationKey();
  MotionKey* c = motion.AddRotationKey();
  EXPECT_EQ(motion.rotation.count, 3);
  EXPECT_EQ(motion.rotation.first, a);
  EXPECT_EQ(a->prev, nullptr);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->prev, a);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(c->prev, b);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(motion.position.count, 0);
  EXPECT_EQ(motion.position.first, nullptr);
  // A new key is all zero and linear.
  EXPECT_EQ(c->time, 0);
  EXPECT_EQ(c->curve, 0);
  EXPECT_EQ(c->value[0], 0.0f);
  EXPECT_EQ(c->tension + c->continuity + c->bias, 0.0f);
  // The other channels get their own lists.
  MotionKey* s = motion.AddScaleKey();
  MotionKey* al = motion.AddAlphaKey();
  MotionKey* f = motion.AddFovKey();
  EXPECT_EQ(motion.scale.first, s);
  EXPECT_EQ(motion.alpha.first, al);
  EXPECT_EQ(motion.fov.first, f);
  EXPECT_EQ(motion.scale.count + motion.alpha.count + motion.fov.count, 3);
}

// These are the cubic Hermite weights for the start value, end value, start tangent and end
// tangent. At s = 0.25 they are 1 - 3/16 + 2/64 = 27/32, 3/16 - 2/64 = 5/32, 1/4 - 2/16 + 1/64 =
// 9/64 and 1/64 - 4/64 = -3/64.
TEST(HermiteBasisTest, WeightsAtQuarterAndEnds) {
  float h[4];
  HermiteBasis(0.25f, h);
  EXPECT_EQ(h[0], 27.0f / 32);
  EXPECT_EQ(h[1], 5.0f / 32);
  EXPECT_EQ(h[2], 9.0f / 64);
  EXPECT_EQ(h[3], -3.0f / 64);
  HermiteBasis(0.0f, h);
  EXPECT_EQ(h[0], 1.0f);
  EXPECT_EQ(h[1] + h[2] + h[3], 0.0f);
  HermiteBasis(1.0f, h);
  EXPECT_EQ(h[1], 1.0f);
  EXPECT_EQ(h[0] + h[2] + h[3], 0.0f);
}

struct SegmentCase {
  const char* what;
  std::vector<KeyDef> keys;
  float t;
  float x;  // expected x; y and z are 2x and 3x
};

// Values worked out by hand from the Kochanek-Bartels tangents (no halves) and the Hermite weights.
class SegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentTest, PositionAtTime) {
  const SegmentCase& c = GetParam();
  SceneObject object;
  object.motion = std::make_unique<Motion>();
  AddPositionKeys(*object.motion, c.keys);
  AnimateAt(object, c.t);
  EXPECT_FLOAT_EQ(object.position[0], c.x) << c.what;
  EXPECT_FLOAT_EQ(object.position[1], 2 * c.x) << c.what;
  EXPECT_FLOAT_EQ(object.position[2], 3 * c.x) << c.what;
}

// In the linear offset start case, t = 5 lies a quarter of the way from key time 4 to 8, giving 2
// + 0.25 * 8 = 4. With tension 1 both tangents vanish and only the end weight remains: 5/32 times
// 10 is 25/16. Two plain TCB keys give both tangents equal to the change of 10, which keeps the
// straight line.
INSTANTIATE_TEST_SUITE_P(
    Curves, SegmentTest,
    ::testing::Values(
        SegmentCase{"linear midpoint", {{0, 0, 0}, {10, 10, 0}}, 5.0f, 5.0f},
        SegmentCase{"linear past last key holds it", {{0, 0, 0}, {10, 10, 0}}, 10.5f, 10.0f},
        SegmentCase{"linear offset start", {{4, 2, 0}, {8, 10, 0}}, 5.0f, 4.0f},
        SegmentCase{"linear second segment starts at its key", {{0, 10, 0}, {10, 20, 0}, {20, 40, 0}}, 10.0f, 20.0f},
        SegmentCase{"linear inside second segment", {{0, 10, 0}, {10, 20, 0}, {20, 40, 0}}, 15.0f, 30.0f},
        SegmentCase{"tcb plain two keys is the line", {{0, 0, 1}, {10, 10, 1}}, 2.5f, 2.5f},
        SegmentCase{"tcb tension 1 eases", {{0, 0, 1, 1}, {10, 10, 1, 1}}, 2.5f, 25.0f / 16},
        SegmentCase{"tcb with previous key", {{0, 0, 1}, {10, 10, 1}, {20, 40, 1}}, 15.0f, 23.75f},
        SegmentCase{"tcb with next key", {{0, 0, 1}, {10, 10, 1}, {20, 40, 1}}, 5.0f, 3.75f},
        SegmentCase{"tcb continuity leaving key", {{0, 0, 1}, {10, 10, 1, 0, 0.5f}, {20, 40, 1}}, 15.0f, 23.125f},
        SegmentCase{"tcb bias leaving key", {{0, 0, 1}, {10, 10, 1, 0, 0, -0.5f}, {20, 40, 1}}, 15.0f, 24.375f},
        SegmentCase{"tcb bias arriving key", {{0, 0, 1}, {10, 10, 1, 0, 0, -0.5f}, {20, 40, 1}}, 5.0f, 3.125f}));

// The span between the key times, 4e9, does not fit in a 32-bit int, so the evaluators must
// compute it without int overflow. t = 0 is halfway, and both curves give 2, half of the end value
// 4.
TEST(EvaluateTest, KeyTimesFarApartDoNotOverflow) {
  MotionKey a, b;
  a.time = -2000000000;
  b.time = 2000000000;
  a.next = &b;
  b.prev = &a;
  b.value[0] = 4.0f;
  float out[3] = {};
  EvaluateLinear(0.0f, &a, &b, out);
  EXPECT_NEAR(out[0], 2.0f, 1e-3);
  EvaluateTcb(0.0f, &a, &b, out);
  EXPECT_NEAR(out[0], 2.0f, 1e-3);
}

// Cases where Animate must leave the destination as it was.
TEST(AnimateTest, NothingIsWrittenOutsideMatchingSegments) {
  struct Case {
    const char* what;
    std::vector<KeyDef> keys;
    float t;
  };
  // A segment matches from its key's time up to but not including the next key's time. So t = 10
  // misses the only segment, keys at equal times make an empty window, and the curve 2 segment is
  // skipped.
  const Case cases[] = {
      {"before the first key", {{5, 1, 0}, {10, 2, 0}}, 2.0f},
      {"exactly at the last key", {{0, 0, 0}, {10, 10, 0}}, 10.0f},
      {"segment of curve 2", {{0, 0, 2}, {10, 10, 0}, {20, 5, 0}}, 5.0f},
      {"two keys at equal times", {{0, 0, 0}, {5, 1, 0}, {5, 9, 0}}, 5.0f},
  };
  for (const Case& c : cases) {
    SceneObject object;
    object.motion = std::make_unique<Motion>();
    AddPositionKeys(*object.motion, c.keys);
    // Sentinel values that any write would overwrite.
    object.position[0] = -7.0f;
    object.position[1] = -8.0f;
    object.position[2] = -9.0f;
    AnimateAt(object, c.t);
    EXPECT_EQ(object.position[0], -7.0f) << c.what;
    EXPECT_EQ(object.position[1], -8.0f) << c.what;
    EXPECT_EQ(object.position[2], -9.0f) << c.what;
  }
}

TEST(AnimateTest, LastMatchingPairWinsWhenKeysAreOutOfOrder) {
  SceneObject object;
  object.motion = std::make_unique<Motion>();
  // Pairs (0,10) and (5,20) both contain t = 6; the later one is written last.
  AddPositionKeys(*object.motion, {{0, 0, 0}, {10, 10, 0}, {5, 100, 0}, {20, 100, 0}});
  AnimateAt(object, 6.0f);
  EXPECT_FLOAT_EQ(object.position[0], 100.0f);
}

// Empty position and rotation channels leave their fields alone, while empty scale and alpha
// channels reset them to 1. A channel with a single key writes that key's first value even though
// t = 1 is far before its time of 50; the 99 in value[1] is ignored for fov.
TEST(AnimateTest, DefaultsForEmptyChannelsAndOneKeyHolds) {
  SceneObject object;
  object.motion = std::make_unique<Motion>();
  object.position[0] = 3.0f;
  object.rotation[1] = 45.0f;
  object.scale[0] = 5.0f;  // as if a part had changed it between updates
  object.alpha = 0.25f;
  MotionKey* fovKey = object.motion->AddFovKey();
  fovKey->time = 50;
  fovKey->value[0] = 60.0f;
  fovKey->value[1] = 99.0f;
  object.Animate(1.0f);
  EXPECT_EQ(object.position[0], 3.0f);  // no keys: position and rotation unchanged
  EXPECT_EQ(object.rotation[1], 45.0f);
  EXPECT_EQ(object.scale[0], 1.0f);
  EXPECT_EQ(object.scale[1], 1.0f);
  EXPECT_EQ(object.scale[2], 1.0f);
  EXPECT_EQ(object.alpha, 1.0f);
  EXPECT_EQ(object.fov, 60.0f);  // one key: its value whatever t is
  EXPECT_EQ(object.localTime, 1.0f);
}

TEST(AnimateTest, ScaleWithFirstKeyAheadStaysAtZeroUntilThen) {
  SceneObject object;
  object.motion = std::make_unique<Motion>();
  for (int time : {10, 20}) {
    MotionKey* key = object.motion->AddScaleKey();
    key->time = time;
    key->value[0] = key->value[1] = key->value[2] = 2.0f;
  }
  // The first Animate brings the clock to 3, before the first key at 10, so nothing writes scale
  // and it keeps the zero it was built with. The second call adds 10, putting the clock at 13,
  // inside the 10 to 20 segment.
  object.Animate(3.0f);
  EXPECT_EQ(object.scale[0], 0.0f);
  object.Animate(10.0f);
  EXPECT_EQ(object.scale[0], 2.0f);
}

TEST(AnimateTest, AlphaChannelWritesOnlyAlpha) {
  SceneObject object;
  object.motion = std::make_unique<Motion>();
  for (int i = 0; i < 2; ++i) {
    MotionKey* key = object.motion->AddAlphaKey();
    key->time = i * 10;
    // Only value[0] feeds alpha, so the 50 in value[1] must not reach fov or scale, which the
    // checks below hold at their defaults.
    key->value[0] = static_cast<float>(i);
    key->value[1] = 50.0f;
  }
  // Halfway from key 0 to key 10, the linear value is 0.5.
  AnimateAt(object, 5.0f);
  EXPECT_FLOAT_EQ(object.alpha, 0.5f);
  EXPECT_EQ(object.fov, 34.7f);
  EXPECT_EQ(object.scale[1], 1.0f);
}

TEST(AnimateTest, WithoutMotionOnlyTheClockMoves) {
  SceneObject object;
  object.position[0] = 1.0f;
  // Without a motion, Animate only adds to localTime: 2.5 twice gives 5, and the fields keep their
  // constructed zeros.
  object.Animate(2.5f);
  object.Animate(2.5f);
  EXPECT_EQ(object.localTime, 5.0f);
  EXPECT_EQ(object.position[0], 1.0f);
  EXPECT_EQ(object.scale[0], 0.0f);  // not even the defaults
  EXPECT_EQ(object.alpha, 0.0f);
  EXPECT_EQ(object.fov, 0.0f);
}

}  // namespace
