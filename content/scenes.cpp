// Scene files and their objects, morph targets, object paths and camera flights, part by part.
#include "content/scenes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/lwo2_writer.h"
#include "content/motion_writer.h"
#include "content/shapes.h"
#include "content/xml_writer.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2 * PI;

// Angles of a path in ordinary radians; object rotations in the renderer's degrees.
double Radians(double degrees) { return degrees * PI / 180.0; }

// The orbit lies in the xz plane at `height` when the tilt is 0. Tilting moves the sin(angle) part
// of the circle from z into y; at 70 degrees, y gets about 0.94 of it and z about 0.34.
Vec3 OnOrbit(double radius, double angle, double tiltDegrees, double height) {
  const double tilt = Radians(tiltDegrees);
  return {radius * std::cos(angle), height + radius * std::sin(angle) * std::sin(tilt),
          radius * std::sin(angle) * std::cos(tilt)};
}

void AddFile(std::vector<ContentFile>& files, const std::string& name, std::vector<uint8_t> bytes) {
  // The byte vector is moved in, so the caller's copy is given up.
  files.push_back({name, std::move(bytes)});
}

// The model is taken by value, so the caller's model is left unchanged.
LwoModel Textured(LwoModel model, const char* surface, const char* image) {
  model.surface = surface;
  model.image = image;
  return model;
}

// Keys every `step` frames from 0 to `lastFrame`, from a function of the frame.
template <typename Fn>
std::vector<MotionKey> SampleKeys(int lastFrame, int step, Fn fn) {
  std::vector<MotionKey> keys;
  // The step must be positive, or f never passes lastFrame.
  for (int f = 0;; f += step) {
    // The last frame is clamped, so a key always lands on lastFrame even when the step does not
    // divide it: 420 in steps of 25 gives 0, 25, …, 400, 420.
    if (f > lastFrame) f = lastFrame;
    MotionKey k = fn(double(f));
    // The frame is set after fn runs, so any frame fn put in the key is overwritten.
    k.frame = f;
    keys.push_back(k);
    if (f == lastFrame) break;
  }
  return keys;
}

MotionKey Place(Vec3 position, Vec3 rotation) {
  MotionKey k;
  k.position = position;
  k.rotation = rotation;
  return k;
}

void InlineKeys(XmlWriter& xml, const std::vector<MotionKey>& keys, int curve) {
  // Each key becomes one empty "key" element whose attributes come from XmlKey with the given
  // curve.
  for (const MotionKey& k : keys) xml.Empty("key", XmlKey(k, curve));
}

// The first part, the opening: a ribbed ball kicked away on the beats, four moons around it.
void OpeningScene(std::vector<ContentFile>& files) {
  const SurfaceGrid grid{40, 12, true, 4.0, 2.0};
  AddFile(files, "cumball.lwo", WriteLwo2(Textured(SampleSurface(grid, RibbedBall), "Ribs", "nebula2_3.png")));

  // The core's motion restarts at frame 10 on every push: it leaps toward the camera and falls
  // back into place within a second, then keeps turning.
  std::vector<MotionKey> core{Place({0, 0, -9}, {0, 0, 0}), Place({0, 0, -9}, {0, 0, 0})};
  // The two equal keys at frames 0 and 10 hold the core still at z = -9 until the restart point.
  core[1].frame = 10;
  // Keys come every 10 frames up to 60, then every 40 frames: 20, 30, 40, 50, 60, 100, …, 740,
  // 780.
  for (int f = 20; f <= 780; f += (f < 60 ? 10 : 40)) {
    // Measuring t from frame 20 starts every sine at zero on the first moving key.
    const double t = f - 20;
    // The z of 1.5 applies only to frames 20 and 30, which makes the leap toward the camera. The y
    // angle starts at 60 and grows by 1.7 degrees a frame.
    MotionKey k = Place({1.2 * std::sin(t / 70.0), 0.8 * std::sin(t / 45.0), f < 40 ? 1.5 : 0.0},
                        {18 * std::sin(t / 60.0), 60 + 1.7 * t, 8 * std::sin(t / 90.0)});
    k.frame = f;
    core.push_back(k);
  }
  AddFile(files, "core.mot", WriteMotionFile(core));

  // Each moon makes one revolution every 260 frames on a radius of 13; a direction of -1 runs the
  // orbit and the y spin backwards.
  auto moon = [](double phase, double tilt, double direction) {
    return [=](double f) {
      const double a = phase + direction * TWO_PI * f / 260.0;
      return Place(OnOrbit(13.0, a, tilt, 0.0), {f * 1.3, f * 2.1 * direction, 0});
    };
  };
  AddFile(files, "moon1.mot", WriteMotionFile(SampleKeys(720, 20, moon(0.0, 70, 1))));
  AddFile(files, "moon2.mot", WriteMotionFile(SampleKeys(720, 20, moon(PI, 70, 1))));

  // The camera swings over the far side (looking toward +z) while the core is pushed away; close
  // enough that the core fills about a quarter of the frame until the pushes send it off.
  auto eye = [](double f) {
    // The yaw sways 38 degrees either side of 180, where sin is 0 and cos is -1, so the eye stays
    // near negative z. The distance varies between 23 and 31, and the height between 0 and 10.
    const double yaw = Radians(180 + 38 * std::sin(TWO_PI * f / 620.0));
    const double distance = 27 - 4 * std::sin(TWO_PI * f / 900.0);
    return Vec3{distance * std::sin(yaw), 5 + 5 * std::sin(TWO_PI * f / 460.0), distance * std::cos(yaw)};
  };
  // The target stays at the origin until frame 372, then slides along +z at 0.1 a frame until it
  // is clamped at 30 from frame 672 on.
  auto target = [](double f) { return Vec3{0, 0, std::clamp((f - 372) * 0.1, 0.0, 30.0)}; };
  AddFile(files, "cam1.mot", WriteMotionFile(CameraKeys(720, 15, eye, target)));

  XmlWriter xml;
  xml.Open("demo");
  xml.Open("scene", {{"name", "opening"}});
  // The objects below refer to the mesh by this loadlwo name, "cumball", not by its file name.
  xml.Empty("loadlwo", {{"name", "cumball"}, {"filename", "cumball.lwo"}});
  xml.Empty("object", {{"name", "core"}, {"mesh", "cumball"}, {"motion", "core.mot"}});
  xml.Empty("object", {{"name", "moon1"}, {"mesh", "cumball"}, {"motion", "moon1.mot"}});
  xml.Empty("object", {{"name", "moon2"}, {"mesh", "cumball"}, {"motion", "moon2.mot"}});
  xml.Open("object", {{"name", "moon3"}, {"mesh", "cumball"}});
  // Moons 3 and 4 are written as inline keys every 30 frames, with curve 1, a tilt of -60 and
  // reversed direction.
  InlineKeys(xml, SampleKeys(720, 30, moon(PI / 2, -60, -1)), 1);
  xml.Close("object");
  xml.Open("object", {{"name", "moon4"}, {"mesh", "cumball"}});
  InlineKeys(xml, SampleKeys(720, 30, moon(3 * PI / 2, -60, -1)), 1);
  xml.Close("object");
  xml.Empty("camera", {{"motion", "cam1.mot"}});
  xml.Close("scene");
  xml.Close("demo");
  AddFile(files, "cumball.xml", xml.Bytes());
}

// The second part: a torus that morphs toward a trefoil knot, spun on every beat, two echoes behind it.
void MorphScene(std::vector<ContentFile>& files) {
  const SurfaceGrid grid{48, 12, false, 4.0, 1.0};
  const LwoModel base = Textured(SampleSurface(grid, Torus), "Knot", "nebula2_3.png");
  AddFile(files, "morph.lwo", WriteLwo2(base));
  // The target is sampled on the same grid as the base, so both models have matching vertices for
  // the morph.
  AddFile(files, "morph_t.lwo", WriteLwo2(SampleMorphTarget(base, grid, TrefoilTube)));

  // The part adds its beat spin to the x angle every frame, so the rotation is keyed throughout.
  AddFile(files, "knot.mot", WriteMotionFile(SampleKeys(480, 30, [](double f) {
            // Only the rotation changes: 1.1 degrees a frame about y, with a z sway of plus or
            // minus 12 degrees.
            return Place({0, 0, 0}, {0, f * 1.1, 12 * std::sin(f / 40.0)});
          })));
  AddFile(files, "cam2.mot",
          WriteMotionFile(CameraKeys(
              420, 12,
              [](double f) {
                // Over 420 frames the yaw sweeps from -45 to 55 degrees and the eye drops from 8
                // to 4. The distance dips from 25 to 22 at frame 210.
                const double yaw = Radians(-45 + 100 * f / 420.0);
                const double distance = 25 - 3 * std::sin(PI * f / 420.0);
                return Vec3{distance * std::sin(yaw), 8 - 4 * f / 420.0, distance * std::cos(yaw)};
              },
              // Aimed above the knot's rest, so that the lift on the first beats stays in the frame.
              [](double) { return Vec3{0, 4.5, 0}; })));

  XmlWriter xml;
  xml.Open("demo");
  xml.Open("scene", {{"name", "morph"}});
  xml.Empty("loadlwo", {{"name", "morph"}, {"filename", "morph.lwo"}, {"morphfile", "morph_t.lwo"}});
  xml.Empty("object", {{"name", "knot"}, {"mesh", "morph"}, {"motion", "knot.mot"}});
  for (int i = 0; i < 2; ++i) {
    // echo1 takes side -1 and echo2 side +1. This puts them on opposite sides of x = 0, about 9
    // units out, with base heights 3 and -1, 40 units back along -z.
    const double side = i == 0 ? -1.0 : 1.0;
    xml.Open("object", {{"name", i == 0 ? "echo1" : "echo2"}, {"mesh", "morph"}});
    InlineKeys(xml, SampleKeys(480, 40, [side](double f) {
                 return Place({side * (9 + 2 * std::sin(f / 50.0)), 1 - 2 * side + 2 * std::sin(f / 35.0), -40.0},
                              {f * 0.9, -side * f * 1.4, 30});
               }), 1);
    xml.Close("object");
  }
  xml.Empty("camera", {{"motion", "cam2.mot"}});
  xml.Close("scene");
  xml.Close("demo");
  AddFile(files, "morph.xml", xml.Bytes());
}

// The third part: a twisted star spindle that winds itself up, with four more circling it.
void TwirlScene(std::vector<ContentFile>& files) {
  const SurfaceGrid grid{30, 14, true, 2.0, 1.0};
  const LwoModel base = Textured(SampleSurface(grid, TwirlSpindle), "Twirl", "bk5.png");
  AddFile(files, "twirl.lwo", WriteLwo2(base));
  AddFile(files, "twirl_t.lwo", WriteLwo2(SampleMorphTarget(base, grid, TwirlSpindleWound)));

  XmlWriter xml;
  xml.Open("demo");
  xml.Open("scene", {{"name", "twirl"}});
  xml.Empty("loadlwo", {{"name", "twirl"}, {"filename", "twirl.lwo"}, {"morphfile", "twirl_t.lwo"}});
  xml.Comment("the centre spins at a steady rate: linear keys");
  xml.Open("object", {{"name", "axis"}, {"mesh", "twirl"}});
  // Keys every 60 frames divide 420 exactly, giving 8 linear keys and a constant 2.4 degrees a
  // frame.
  InlineKeys(xml, SampleKeys(420, 60, [](double f) { return Place({0, 0, 0}, {0, f * 2.4, 0}); }), 0);
  xml.Close("object");
  for (int i = 0; i < 4; ++i) {
    xml.Open("object", {{"name", "dancer" + std::to_string(i + 1)}, {"mesh", "twirl"}});
    InlineKeys(xml, SampleKeys(420, 20, [i](double f) {
                 // The four dancers start a quarter turn apart and circle at radius 15 once every
                 // 300 frames. They bob 2.5 units at twice that rate.
                 const double a = i * PI / 2 + TWO_PI * f / 300.0;
                 return Place({15 * std::cos(a), 2.5 * std::sin(2 * a + i), 15 * std::sin(a)},
                              {25 * std::sin(a), -f * 3.0, 20 * std::cos(a)});
               }), 1);
    xml.Close("object");
  }
  xml.Comment("the camera spirals down around the dance: tension-continuity-bias keys");
  xml.Open("camera");
  InlineKeys(xml, CameraKeys(
                      420, 12,
                      [](double f) {
                        // The yaw sweeps 200 degrees, the distance shrinks from 40 to 32, and the
                        // eye falls from 20 to -2 over 420 frames.
                        const double yaw = Radians(20 + 200 * f / 420.0);
                        const double distance = 40 - 8 * f / 420.0;
                        return Vec3{distance * std::sin(yaw), 20 - 22 * f / 420.0, distance * std::cos(yaw)};
                      },
                      [](double) { return Vec3{0, 0, 0}; }),
             1);
  xml.Close("camera");
  xml.Close("scene");
  xml.Close("demo");
  AddFile(files, "twirl1.xml", xml.Bytes());
}

// The fourth part: a lightmapped knot inside a wound coil, chrome balls flying spline paths through it.
void SplineScene(std::vector<ContentFile>& files) {
  SurfaceGrid knotGrid{100, 8, false, 8.0, 1.0};
  LwoModel knot = Textured(SampleSurface(knotGrid, KnotTube), "Knot", "bk5.png");
  // The loop adds one lightmap UV for each grid vertex position, (rows + 1) * (columns + 1) = 9 *
  // 101 = 909 pairs. u runs 0 to 1 across the columns and v runs 0 to 1 down the rows.
  for (int r = 0; r <= knotGrid.rows; ++r) {
    for (int c = 0; c <= knotGrid.columns; ++c) {
      knot.lightmapUv.push_back({double(c) / knotGrid.columns, double(r) / knotGrid.rows});
    }
  }
  AddFile(files, "knot.lwo", WriteLwo2(knot));
  const SurfaceGrid coilGrid{144, 6, false, 6.0, 1.0};
  AddFile(files, "coil.lwo", WriteLwo2(Textured(SampleSurface(coilGrid, CoilRing), "Coil", "nebula2_3.png")));

  AddFile(files, "knot4.mot", WriteMotionFile(SampleKeys(420, 30, [](double f) {
            // The knot is tilted 70 degrees, plus or minus 20, about x, and turns 1.5 degrees a
            // frame about y.
            return Place({0, 0, 0}, {70 + 20 * std::sin(f / 60.0), f * 1.5, 0});
          })));
  // Chrome balls on closed loops through and around the knot; tension and continuity vary.
  auto flight = [](double phase, double size, double direction) {
    return [=](double f) {
      // Each flight makes one lap every 200 frames on an ellipse of size by 0.8 * size, bobbing 6
      // units at twice the lap rate. Tension swings plus or minus 0.2 three times a lap, and
      // continuity plus or minus 0.3 twice a lap.
      const double a = phase + direction * TWO_PI * f / 200.0;
      MotionKey k = Place({size * std::sin(a), 6 * std::sin(2 * a + phase), size * 0.8 * std::cos(a)},
                          {0, 0, 0});
      k.tension = 0.2 * std::sin(3 * a);
      k.continuity = 0.3 * std::cos(2 * a);
      return k;
    };
  };
  // Phases 0, 2.1 and 4.2 set the three balls about a third of a lap apart; the second flies the
  // other way.
  AddFile(files, "path1.mot", WriteMotionFile(SampleKeys(420, 25, flight(0.0, 12, 1))));
  AddFile(files, "path2.mot", WriteMotionFile(SampleKeys(420, 25, flight(2.1, 13, -1))));
  AddFile(files, "path3.mot", WriteMotionFile(SampleKeys(420, 25, flight(4.2, 10, 1))));
  AddFile(files, "path4.mot", WriteMotionFile(SampleKeys(300, 20, [](double f) {
            // Over its 300 keyed frames this path crosses x from -30 to 30 and z from 4 to -5.
            return Place({-30 + f * 0.2, -8 + 16 * std::sin(f / 40.0), 4 - f * 0.03}, {0, 0, 0});
          })));
  AddFile(files, "cam4.mot",
          WriteMotionFile(CameraKeys(
              420, 12,
              [](double f) {
                // The yaw sweeps from -70 to 80 degrees, and the distance dips from 26 to 22 at
                // frame 210. The height goes from 10 at frame 0 to -10 at frame 300 and about -3.1
                // at frame 420.
                const double yaw = Radians(-70 + 150 * f / 420.0);
                const double distance = 26 - 4 * std::sin(PI * f / 420.0);
                return Vec3{distance * std::sin(yaw), 10 * std::cos(PI * f / 300.0), distance * std::cos(yaw)};
              },
              [](double) { return Vec3{0, 0, 0}; })));

  XmlWriter xml;
  xml.Open("demo");
  xml.Open("scene", {{"name", "spline"}});
  xml.Empty("loadlwo", {{"name", "knot"}, {"filename", "knot.lwo"}, {"lightmap", "nebula2_3.png"}});
  xml.Empty("loadlwo", {{"name", "coil"}, {"filename", "coil.lwo"}});
  // One generated sphere mesh, "chrome", is shared by all four chrome objects below.
  xml.Empty("CreateSphere", {{"name", "chrome"}, {"radius", "2.5"}, {"slices", "12"}});
  xml.Empty("object", {{"name", "knot"}, {"mesh", "knot"}, {"motion", "knot4.mot"}});
  xml.Open("object", {{"name", "coil"}, {"mesh", "coil"}});
  // Steps of 105 give 5 linear keys, from 0 to 420, turning the coil 1.2 degrees a frame about z
  // while its x angle stays at 90.
  InlineKeys(xml, SampleKeys(420, 105, [](double f) { return Place({0, 0, 0}, {90, 0, -f * 1.2}); }), 0);
  xml.Close("object");
  xml.Empty("object", {{"name", "chrome1"}, {"mesh", "chrome"}, {"motion", "path1.mot"}});
  xml.Empty("object", {{"name", "chrome2"}, {"mesh", "chrome"}, {"motion", "path2.mot"}});
  xml.Empty("object", {{"name", "chrome3"}, {"mesh", "chrome"}, {"motion", "path3.mot"}});
  xml.Comment("a fourth ball crosses the view between scene frames 90 and 330");
  xml.Open("object", {{"name", "chrome4"}, {"mesh", "chrome"}});
  xml.Empty("image", {{"name", "comet"}, {"filename", "envmap02.png"}, {"motion", "path4.mot"},
                      {"start", "90"}, {"end", "330"}});
  xml.Close("object");
  xml.Empty("camera", {{"motion", "cam4.mot"}});
  xml.Close("scene");
  xml.Close("demo");
  AddFile(files, "spline.xml", xml.Bytes());
}

// The fifth part: a ball that grows spikes, four more on orbits, a camera path long enough for every jump.
void BallScene(std::vector<ContentFile>& files) {
  const SurfaceGrid grid{32, 16, true, 2.0, 1.0};
  const LwoModel base = Textured(SampleSurface(grid, Ball), "Ball", "texture2.png");
  AddFile(files, "ball.lwo", WriteLwo2(base));
  AddFile(files, "ball_t.lwo", WriteLwo2(SampleMorphTarget(base, grid, SpikyBall)));

  // 1200 frames in steps of 40 give 31 keys.
  AddFile(files, "ball5.mot", WriteMotionFile(SampleKeys(1200, 40, [](double f) {
            return Place({0, 0, 0}, {20 * std::sin(f / 80.0), f * 0.9, 10 * std::cos(f / 110.0)});
          })));
  auto orbit = [](int i) {
    return [i](double f) {
      // The satellites start a quarter turn apart and circle at radius 19 once every 330 frames.
      // Their tilts are 25, 45, 65 and 85 degrees, and odd-numbered i spin the other way about y.
      const double a = i * PI / 2 + TWO_PI * f / 330.0;
      return Place(OnOrbit(19.0, a, 25.0 + 20.0 * i, 0.0), {f * 1.5, f * (i % 2 ? 2.0 : -2.0), 0});
    };
  };
  AddFile(files, "sat1.mot", WriteMotionFile(SampleKeys(1200, 20, orbit(0))));
  AddFile(files, "sat2.mot", WriteMotionFile(SampleKeys(1200, 20, orbit(1))));
  // The camera: a long flight around the balls, 160 seconds of it, since every cue of the part
  // jumps it 50 frames ahead.
  AddFile(files, "cam5.mot",
          WriteMotionFile(CameraKeys(
              4800, 15,
              [](double f) {
                // The eye circles once every 1400 frames with a sway of plus or minus 0.6 radians.
                // Its distance ranges from 31 to 45 and its height over plus or minus 16; 4800
                // frames make 160 seconds at 30 frames a second.
                const double yaw = TWO_PI * f / 1400.0 + 0.6 * std::sin(TWO_PI * f / 610.0);
                const double distance = 38 + 7 * std::sin(TWO_PI * f / 530.0);
                const double height = 16 * std::sin(TWO_PI * f / 770.0);
                return Vec3{distance * std::sin(yaw), height, distance * std::cos(yaw)};
              },
              [](double f) { return Vec3{3 * std::sin(f / 200.0), 0, 0}; })));

  XmlWriter xml;
  xml.Open("demo");
  xml.Open("scene", {{"name", "ball"}});
  xml.Empty("loadlwo", {{"name", "ball"}, {"filename", "ball.lwo"}, {"morphfile", "ball_t.lwo"}});
  xml.Empty("object", {{"name", "ball"}, {"mesh", "ball"}, {"motion", "ball5.mot"}});
  xml.Empty("object", {{"name", "sat1"}, {"mesh", "ball"}, {"motion", "sat1.mot"}});
  xml.Empty("object", {{"name", "sat2"}, {"mesh", "ball"}, {"motion", "sat2.mot"}});
  for (int i = 2; i < 4; ++i) {
    xml.Open("object", {{"name", "sat" + std::to_string(i + 1)}, {"mesh", "ball"}});
    // Satellites 3 and 4 are written inline, every 30 frames, instead of to motion files.
    InlineKeys(xml, SampleKeys(1200, 30, orbit(i)), 1);
    xml.Close("object");
  }
  xml.Comment("a visitor passes close by between scene frames 300 and 620");
  xml.Open("object", {{"name", "visitor"}, {"mesh", "ball"}});
  xml.Open("image", {{"name", "visitor"}, {"filename", "texture2.png"}, {"start", "300"}, {"end", "620"}});
  // The keys span 0 to 320, the same length as the 300 to 620 window, moving x from -22 to about
  // 22.8.
  InlineKeys(xml, SampleKeys(320, 40, [](double f) {
               return Place({-22 + f * 0.14, 8 - f * 0.05, 6 * std::sin(f / 60.0)}, {f, f * 2, 0});
             }), 1);
  xml.Close("image");
  xml.Close("object");
  xml.Empty("camera", {{"motion", "cam5.mot"}});
  xml.Close("scene");
  xml.Close("demo");
  AddFile(files, "ball.xml", xml.Bytes());
}

// The sixth part: an organic form budding and relaxing inside the particle swarm, cells drifting behind it.
void OrganicScene(std::vector<ContentFile>& files) {
  const SurfaceGrid grid{30, 16, true, 2.0, 1.0};
  const LwoModel base = Textured(SampleSurface(grid, Blob), "Cell", "envmap04.png");
  AddFile(files, "org.lwo", WriteLwo2(base));
  AddFile(files, "org_t.lwo", WriteLwo2(SampleMorphTarget(base, grid, BlobBudding)));

  XmlWriter xml;
  xml.Open("demo");
  xml.Open("scene", {{"name", "organic"}});
  xml.Empty("loadlwo", {{"name", "org"}, {"filename", "org.lwo"}, {"morphfile", "org_t.lwo"}});
  xml.Comment("every jump cue moves the form 30 frames ahead: its turn is keyed far beyond the part");
  xml.Open("object", {{"name", "org"}, {"mesh", "org"}});
  // Steps of 150 give 11 linear keys from 0 to 1500, each angle growing at its own constant rate.
  InlineKeys(xml, SampleKeys(1500, 150, [](double f) {
               return Place({-2, 0.8 * std::sin(f / 40.0), 0}, {f * 0.7, f * 1.9, f * 0.3});
             }), 0);
  xml.Close("object");
  for (int i = 0; i < 3; ++i) {
    xml.Open("object", {{"name", "cell" + std::to_string(i + 1)}, {"mesh", "org"}});
    InlineKeys(xml, SampleKeys(1500, 50, [i](double f) {
                 const double a = i * 2.1 + f / 180.0;
                 // The three cells sit at x near -14, -2 and 10, and at z of -30, -38 and -46, so
                 // each lies further back than the last.
                 return Place({-14 + 12.0 * i + 4 * std::sin(a), 8 * std::cos(a * 1.3), -30 - 8.0 * i},
                              {f * 0.5, f * (1.0 + i * 0.4), 0});
               }), 1);
    xml.Close("object");
  }
  xml.Open("camera");
  InlineKeys(xml, CameraKeys(
                      800, 20,
                      [](double f) {
                        // Over 800 frames the yaw sweeps from -25 to 25 degrees while the distance
                        // closes from 21 to 18.
                        const double yaw = Radians(-25 + 50 * f / 800.0);
                        const double distance = 21 - 3 * f / 800.0;
                        return Vec3{distance * std::sin(yaw), 3 * std::sin(TWO_PI * f / 500.0), distance * std::cos(yaw)};
                      },
                      // Looking left of the form puts it right of the centre, where the particle
                      // swarm (drawn in the eye's own space) spirals down.
                      [](double) { return Vec3{-7, 0, -2}; }),
             1);
  xml.Close("camera");
  xml.Close("scene");
  xml.Close("demo");
  AddFile(files, "org.xml", xml.Bytes());
}

}  // namespace

void AddScenes(std::vector<ContentFile>& files) {
  // Each scene appends its files in turn, so this call order fixes the order of the files in the
  // list.
  OpeningScene(files);
  MorphScene(files);
  TwirlScene(files);
  SplineScene(files);
  BallScene(files);
  OrganicScene(files);
}
