// Textures, environment maps, backgrounds and overlay pictures, each drawn from noise, light and text.
#include "content/pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "content/picture.h"
#include "content/pixel_font.h"
#include "content/png_writer.h"
#include "content/rng.h"
#include "content/vec3.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int TEXTURE_SIZE = 256;
constexpr int FRAME_WIDTH = 512;
constexpr int FRAME_HEIGHT = 256;

void Add(std::vector<ContentFile>& files, const char* name, const Picture& picture) {
  files.push_back({name, EncodePng(picture)});
}

double SmoothStep(double a, double b, double x) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// An environment map as the renderer reads one: texel (128 + 128 nx, 128 + 128 ny) shows what a
// mirror with eye-space normal (nx, ny) reflects; the image's top is the sky. `world` gives the
// colour seen in a direction (x right, y up, z toward the viewer).
Picture EnvironmentMap(const std::function<Colour(Vec3)>& world) {
  Picture p(TEXTURE_SIZE, TEXTURE_SIZE, false);
  for (int y = 0; y < TEXTURE_SIZE; ++y) {
    for (int x = 0; x < TEXTURE_SIZE; ++x) {
      double nx = (x + 0.5 - 128) / 128, ny = (y + 0.5 - 128) / 128;
      const double rr = nx * nx + ny * ny;
      if (rr > 0.998) {
        const double k = std::sqrt(0.998 / rr);
        nx *= k;
        ny *= k;
      }
      const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
      // Reflect the view ray (straight into the screen) about the normal; flip y to point up.
      const Vec3 r{2 * nz * nx, -2 * nz * ny, 2 * nz * nz - 1};
      p.At(x, y) = world(Normalise(r));
    }
  }
  return p;
}

Colour Sky(Vec3 d, Colour horizon, Colour zenith, Colour ground, Colour groundFar, uint32_t seed) {
  if (d.y >= 0) {
    Colour c = Mix(horizon, zenith, std::pow(d.y, 0.6));
    const double cloud = PeriodicFbm(d.x / (d.y + 0.3) * 3 + 40, d.z / (d.y + 0.3) * 3 + 40, 64, 4, 0.5, seed);
    c = Mix(c, {1, 1, 1, 1}, SmoothStep(0.55, 0.8, cloud) * 0.6 * (1 - d.y));
    return c;
  }
  // Ground: a checker floor that fades into the horizon haze.
  const double t = -1.0 / std::min(d.y, -0.02);
  const double fx = d.x * t * 2, fz = d.z * t * 2;
  const bool checker = (int(std::floor(fx)) + int(std::floor(fz))) & 1;
  Colour c = checker ? ground : Mix(ground, groundFar, 0.5);
  return Mix(horizon, c, SmoothStep(0.0, 0.35, -d.y));
}

// A glowing spot of light in direction `at` with angular size `size` (radians).
Colour Sun(Vec3 d, Vec3 at, double size, Colour c) {
  const double cosine = Dot(d, Normalise(at));
  const double angle = std::acos(std::clamp(cosine, -1.0, 1.0));
  const double glow = std::exp(-(angle * angle) / (size * size)) + 0.25 * std::exp(-angle * 3);
  return Scale(c, glow);
}

Picture SkyEnvironment() {
  return EnvironmentMap([](Vec3 d) {
    Colour c = Sky(d, {0.85, 0.93, 1.0, 1}, {0.1, 0.3, 0.75, 1}, {0.45, 0.3, 0.2, 1}, {0.2, 0.14, 0.1, 1}, 11);
    return Add(c, Sun(d, {0.5, 0.6, 0.62}, 0.12, {1.0, 0.95, 0.8, 1}));
  });
}

Picture SunsetEnvironment() {
  return EnvironmentMap([](Vec3 d) {
    Colour c = Sky(d, {1.0, 0.55, 0.35, 1}, {0.3, 0.08, 0.45, 1}, {0.06, 0.03, 0.12, 1}, {0.3, 0.06, 0.25, 1}, 23);
    // Broad bands of cyan light on the floor, wide enough not to sparkle.
    if (d.y < 0) {
      const double band = 0.5 + 0.5 * std::sin(std::atan2(d.x, d.z) * 3);
      c = Add(c, Scale({0.05, 0.35, 0.45, 1}, band * band * SmoothStep(0.0, 0.5, -d.y)));
    }
    return Add(c, Sun(d, {-0.3, 0.15, 0.9}, 0.2, {1.0, 0.7, 0.3, 1}));
  });
}

Picture GoldEnvironment() {
  return EnvironmentMap([](Vec3 d) {
    // A studio: warm walls, dark floor, three long soft lights.
    // Bright above, deep brown below: every facet's shade follows which way it faces, so the spikes
    // read as solid.
    Colour c = d.y > 0 ? Mix({0.75, 0.55, 0.2, 1}, {1.0, 0.85, 0.45, 1}, std::sqrt(d.y))
                       : Mix({0.5, 0.3, 0.08, 1}, {0.08, 0.03, 0.0, 1}, std::sqrt(-d.y));
    const double a = std::atan2(d.x, d.z);
    for (int i = 0; i < 3; ++i) {
      const double centre = -1.4 + 1.4 * i;
      const double band = std::exp(-std::pow((a - centre) * 6, 2.0)) * SmoothStep(-0.2, 0.3, d.y);
      c = Add(c, Scale({1.0, 0.9, 0.7, 1}, band * 1.2));
    }
    return Add(c, Sun(d, {0, 1, 0.3}, 0.3, {1, 0.85, 0.5, 1}));
  });
}

Picture Nebula() {
  Picture p(TEXTURE_SIZE, TEXTURE_SIZE, false);
  const GradientStop stops[] = {{0.0, {0.18, 0.08, 0.3, 1}},
                                {0.35, {0.35, 0.15, 0.6, 1}},
                                {0.55, {0.2, 0.55, 0.75, 1}},
                                {0.75, {0.95, 0.6, 0.55, 1}},
                                {1.0, {1.0, 0.95, 0.85, 1}}};
  Rng rng(7);
  for (int y = 0; y < TEXTURE_SIZE; ++y) {
    for (int x = 0; x < TEXTURE_SIZE; ++x) {
      // Domain-warped noise; every layer repeats over the 256 pixels, so the texture tiles.
      const double u = x / 32.0, v = y / 32.0;
      const double wx = PeriodicFbm(u, v, 8, 4, 0.5, 101) * 2.5;
      const double wy = PeriodicFbm(u + 3.1, v + 1.7, 8, 4, 0.5, 202) * 2.5;
      // Three octaves only: finer detail than about 8 texels shimmers on a turning mirror at
      // 512x256.
      const double n = PeriodicFbm(u + wx, v + wy, 8, 3, 0.5, 303);
      p.At(x, y) = Gradient(stops, 5, SmoothStep(0.25, 0.8, n));
    }
  }
  // Soft stars a few texels wide, not single pixels.
  for (int i = 0; i < 40; ++i) {
    const int cx = int(rng.Next() % TEXTURE_SIZE), cy = int(rng.Next() % TEXTURE_SIZE);
    const double b = rng.Range(0.4, 0.9);
    for (int dy = -4; dy <= 4; ++dy) {
      for (int dx = -4; dx <= 4; ++dx) {
        const double fall = std::exp(-(dx * dx + dy * dy) / 4.0);
        AddLight(p, (cx + dx + TEXTURE_SIZE) % TEXTURE_SIZE, (cy + dy + TEXTURE_SIZE) % TEXTURE_SIZE, {0.9, 0.95, 1, 1}, b * fall);
      }
    }
  }
  return p;
}

Picture Plasma() {
  Picture p(TEXTURE_SIZE, TEXTURE_SIZE, false);
  for (int y = 0; y < TEXTURE_SIZE; ++y) {
    for (int x = 0; x < TEXTURE_SIZE; ++x) {
      const double u = x * 2 * PI / TEXTURE_SIZE, v = y * 2 * PI / TEXTURE_SIZE;
      const double s = std::sin(3 * u + std::sin(2 * v)) + std::sin(2 * v + 2 * std::cos(u)) +
                       std::sin(u + v * 3) + std::cos(4 * u - v);
      const double t = s * 0.9;
      Colour c{0.5 + 0.5 * std::sin(t), 0.5 + 0.5 * std::sin(t + 2.1), 0.5 + 0.5 * std::sin(t + 4.2), 1};
      const double rim = std::pow(0.5 + 0.5 * std::cos(t * 3), 8.0);
      p.At(x, y) = Add(Scale(c, 0.8), Scale({1, 1, 1, 1}, rim * 0.6));
    }
  }
  return p;
}

Picture Particle() {
  Picture p(TEXTURE_SIZE, TEXTURE_SIZE, true);
  for (int y = 0; y < TEXTURE_SIZE; ++y) {
    for (int x = 0; x < TEXTURE_SIZE; ++x) {
      const double dx = (x + 0.5 - 128) / 128, dy = (y + 0.5 - 128) / 128;
      const double r = std::sqrt(dx * dx + dy * dy);
      // Soft Gaussian falloff, fully clear before the edge so the quad's border never shows.
      const double falloff = std::exp(-r * r * 6.0) * (1 - SmoothStep(0.8, 1.0, r));
      const double core = std::exp(-r * r * 40.0);
      Colour c = Mix({0.4, 0.8, 1.0, 1}, {1, 1, 1, 1}, core);
      c.a = std::clamp(falloff + core * 0.3, 0.0, 1.0);
      p.At(x, y) = c;
    }
  }
  return p;
}

Picture Starfield(uint32_t seed, Colour top, Colour bottom) {
  Picture p(FRAME_WIDTH, FRAME_HEIGHT, false);
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) p.At(x, y) = Mix(top, bottom, double(y) / (FRAME_HEIGHT - 1));
  }
  Rng rng(seed);
  for (int i = 0; i < 700; ++i) {
    const int x = int(rng.Next() % FRAME_WIDTH), y = int(rng.Next() % FRAME_HEIGHT);
    const double b = std::pow(rng.Unit(), 3.0);
    AddLight(p, x, y, {0.9, 0.95, 1, 1}, 0.3 + b);
  }
  return p;
}

// The first part: deep space, a band of dust, the curve of a planet along the bottom.
Picture OpeningBackground() {
  Picture p = Starfield(31, {0.0, 0.0, 0.06, 1}, {0.05, 0.02, 0.12, 1});
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      const double band = std::exp(-std::pow((y - 90 - 0.25 * x) / 45.0, 2.0));
      const double dust = PeriodicFbm(x / 40.0, y / 40.0, 64, 5, 0.55, 77);
      AddLight(p, x, y, {0.35, 0.2, 0.6, 1}, band * dust * 0.9);
      const double dx = x - 256.0, dy = y - 760.0;
      const double r = std::sqrt(dx * dx + dy * dy);
      if (r < 540) {
        const double lit = std::clamp((540 - r) / 30.0, 0.0, 1.0);
        BlendOver(p, x, y, {0.02, 0.05, 0.1, lit});
        AddLight(p, x, y, {0.3, 0.6, 1.0, 1}, std::exp(-std::fabs(r - 540) / 4.0) * 0.9);
      } else {
        AddLight(p, x, y, {0.2, 0.4, 0.9, 1}, std::exp(-(r - 540) / 14.0) * 0.5);
      }
    }
  }
  return p;
}

// The second part: a bright morning haze over pale hills. The picture between the beats is light, so the
// white flash on each beat is a pulse, not a strobe; the knot reads dark against it.
Picture MorphBackground() {
  Picture p(FRAME_WIDTH, FRAME_HEIGHT, false);
  const GradientStop sky[] = {{0.0, {0.85, 0.93, 1.0, 1}}, {0.6, {1.0, 0.97, 0.9, 1}}, {1.0, {1.0, 0.9, 0.8, 1}}};
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      Colour c = Gradient(sky, 3, y / 255.0);
      const double glow = std::exp(-std::hypot(x - 256.0, y - 150.0) / 120.0);
      c = Add(c, Scale({0.1, 0.06, 0.0, 1}, glow));
      for (int layer = 0; layer < 3; ++layer) {
        const double h = 180 + layer * 22 + 16 * std::sin(x / (60.0 - layer * 12) + layer * 2.0) +
                         10 * PeriodicFbm(x / 50.0, layer * 7.0, 64, 3, 0.5, 500 + layer);
        const double edge = SmoothStep(h - 1, h + 1, y);
        c = Mix(c, Mix({0.95, 0.85, 0.85, 1}, {0.85, 0.72, 0.78, 1}, layer / 2.0), edge);
      }
      p.At(x, y) = c;
    }
  }
  return p;
}

// The third part: rays bursting from the centre, where the smear pulls.
Picture TwirlBackground() {
  Picture p(FRAME_WIDTH, FRAME_HEIGHT, false);
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      const double dx = x - 256.0, dy = y - 128.0;
      const double a = std::atan2(dy, dx), r = std::sqrt(dx * dx + dy * dy);
      const double rays = std::pow(0.5 + 0.5 * std::sin(a * 16 + r * 0.01), 3.0);
      const double glow = std::exp(-r / 140.0);
      Colour c = Mix({0.04, 0.0, 0.1, 1}, {0.3, 0.05, 0.35, 1}, rays * 0.6 + glow * 0.4);
      p.At(x, y) = Add(c, Scale({0.5, 0.25, 0.6, 1}, glow * 0.5));
    }
  }
  return p;
}

// The fourth part: a tunnel of glowing grid lines converging on the centre.
Picture SplineBackground() {
  Picture p(FRAME_WIDTH, FRAME_HEIGHT, false);
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      const double dx = (x - 256.0) / 256.0, dy = (y - 128.0) / 128.0;
      const double m = std::max(std::fabs(dx), std::fabs(dy)) + 1e-3;
      const double depth = 1.0 / m;
      const double along = std::fabs(dx) > std::fabs(dy) ? dy / m : dx / m;
      const double ring = std::fabs(std::fmod(depth * 2.0, 1.0) - 0.5);
      const double rail = std::fabs(std::fmod(along * 4 + 8.0, 1.0) - 0.5);
      const double line = std::max(SmoothStep(0.4, 0.5, ring), SmoothStep(0.42, 0.5, rail));
      const double fade = std::exp(-depth * 0.25);
      Colour c = Mix({0.0, 0.03, 0.05, 1}, {0.0, 0.12, 0.16, 1}, fade);
      c = Add(c, Scale({0.1, 0.9, 0.8, 1}, line * fade));
      p.At(x, y) = Add(c, Scale({0.6, 1.0, 0.9, 1}, std::exp(-m * 9.0)));
    }
  }
  return p;
}

// The fifth part: a checker plain under a hot sky; the checker is averaged over 8x8 samples per pixel and
// fades into haze before its squares get smaller than a pixel.
Picture BallBackground() {
  Picture p(FRAME_WIDTH, FRAME_HEIGHT, false);
  auto floor = [](double x, double y) {
    const double depth = 40.0 / (y - 138.0);
    const double fx = (x - 256.0) * depth / 40.0, fz = depth;
    const bool checker = (int(std::floor(fx)) + int(std::floor(fz * 2))) & 1;
    return checker ? Colour{0.9, 0.85, 0.8, 1} : Colour{0.15, 0.05, 0.1, 1};
  };
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      Colour c;
      if (y < 140) {
        const double t = y / 140.0;
        c = Mix({0.25, 0.02, 0.05, 1}, {1.0, 0.5, 0.15, 1}, t * t);
        c = Add(c, Scale({0.6, 0.3, 0.1, 1}, SmoothStep(0.55, 0.85, PeriodicFbm(x / 60.0, y / 25.0, 64, 4, 0.5, 90))));
      } else {
        Colour sum{0, 0, 0, 1};
        for (int sy = 0; sy < 8; ++sy) {
          for (int sx = 0; sx < 8; ++sx) sum = Add(sum, Scale(floor(x + (sx + 0.5) / 8, std::max(y + (sy + 0.5) / 8, 140.01)), 1.0 / 64));
        }
        const double depth = 40.0 / (y + 0.5 - 138.0);
        c = Mix(sum, {1.0, 0.5, 0.15, 1}, SmoothStep(3.0, 14.0, depth));
      }
      p.At(x, y) = c;
    }
  }
  return p;
}

// The sixth part: a deep-sea night with big soft lights: large dark and bright areas, no fine detail, so
// the picture keeps its contrast through the inversion (whose middle greys everything) and its
// negative is as bold as the picture.
Picture OrganicBackground() {
  Picture p(FRAME_WIDTH, FRAME_HEIGHT, false);
  const struct {
    double x, y, r;
    Colour c;
  } lights[] = {{80, 60, 70, {1.0, 0.55, 0.15, 1}}, {430, 200, 90, {0.2, 0.9, 1.0, 1}}, {300, 30, 45, {1.0, 0.9, 0.5, 1}},
                {150, 220, 55, {0.9, 0.2, 0.6, 1}}};
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      Colour c = Mix({0.0, 0.05, 0.12, 1}, {0.0, 0.0, 0.02, 1}, y / 255.0);
      for (const auto& l : lights) {
        const double d = std::hypot(x - l.x, y - l.y) / l.r;
        c = Add(c, Scale(l.c, 1.1 * (1 - SmoothStep(0.55, 1.0, d))));
      }
      const double veil = PeriodicFbm(x / 90.0, y / 90.0, 64, 2, 0.5, 61);
      p.At(x, y) = Add(c, Scale({0.05, 0.25, 0.3, 1}, SmoothStep(0.5, 0.8, veil)));
    }
  }
  return p;
}

// A clear frame for overlays.
Picture Overlay() {
  Picture p(FRAME_WIDTH, FRAME_HEIGHT, true);
  for (Colour& c : p.pixels) c = {0, 0, 0, 0};
  return p;
}

void Band(Picture& p, int y0, int y1, Colour c) {
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y) {
    for (int x = 0; x < p.width; ++x) BlendOver(p, x, y, c);
  }
}

Picture MadeBy() {
  Picture p = Overlay();
  Band(p, 176, 240, {0, 0, 0, 0.6});
  Band(p, 176, 178, {0.6, 0.8, 1, 0.9});
  Band(p, 238, 240, {0.6, 0.8, 1, 0.9});
  TextStyle small;
  small.scale = 2;
  DrawTextCentred(p, 24, "A REAL-TIME SHOW", small);
  TextStyle line;
  line.top = {1, 0.95, 0.7, 1};
  line.bottom = {1, 0.5, 0.2, 1};
  DrawTextCentred(p, 186, "EVERY PIXEL AND NOTE", line);
  DrawTextCentred(p, 212, "MADE BY ITS OWN CODE", line);
  return p;
}

// The title with a soft halo around the letters.
Picture Title() {
  Picture p = Overlay();
  TextStyle big;
  big.scale = 10;
  big.top = {1, 1, 1, 1};
  big.bottom = {0.3, 0.6, 1, 1};
  big.shadow = 4;
  const std::string title = "QVDEMO";
  const int w = TextWidth(title, big), x0 = (FRAME_WIDTH - w) / 2, y0 = 70;
  Picture halo = Overlay();
  DrawText(halo, x0, y0, title, big);
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      double sum = 0;
      for (int k = -12; k <= 12; k += 3) {
        const int xx = std::clamp(x + k, 0, FRAME_WIDTH - 1), yy = std::clamp(y + k / 2, 0, FRAME_HEIGHT - 1);
        sum += halo.At(xx, y).a + halo.At(x, yy).a;
      }
      BlendOver(p, x, y, {0.3, 0.5, 1.0, std::min(0.7, sum / 18.0)});
    }
  }
  DrawText(p, x0, y0, title, big);
  TextStyle sub;
  sub.scale = 2;
  sub.top = {1, 0.9, 0.6, 1};
  sub.bottom = {1, 0.6, 0.3, 1};
  DrawTextCentred(p, 170, "SEVEN PARTS - 120 SECONDS", sub);
  return p;
}

// The second part's beat picture: two rings of spokes at the frame's sides and the word along the bottom,
// clear of the knot in the middle.
Picture BeatEmblem() {
  Picture p = Overlay();
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      double cover = 0;
      for (double cx : {40.0, 472.0}) {
        const double dx = x - cx, dy = y - 150.0;
        const double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
        for (double ring : {40.0, 70.0}) cover = std::max(cover, 1 - SmoothStep(2, 5, std::fabs(r - ring)));
        if (r > 44 && r < 66) cover = std::max(cover, SmoothStep(0.75, 0.9, std::cos(a * 8)));
      }
      const Colour c = Mix({0.9, 0.2, 0.5, 1}, {1.0, 0.6, 0.1, 1}, y / 255.0);
      BlendOver(p, x, y, {c.r, c.g, c.b, cover * 0.9});
    }
  }
  TextStyle word;
  word.scale = 5;
  word.top = {0.9, 0.2, 0.5, 1};
  word.bottom = {0.6, 0.1, 0.4, 1};
  DrawTextCentred(p, 218, "MORPH", word);
  return p;
}

// The fourth part's frame: letterbox bars that darken softly toward the edges and broad corner brackets.
// No text: the smear pulls every frame toward the centre and would double it.
Picture Letterbox() {
  Picture p = Overlay();
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    const double edge = std::min(y, FRAME_HEIGHT - 1 - y);
    const double shade = 1 - SmoothStep(14, 30, edge);
    for (int x = 0; x < FRAME_WIDTH; ++x) BlendOver(p, x, y, {0, 0.02, 0.03, 0.9 * shade});
  }
  for (int i = 0; i < 28; ++i) {
    for (int t = 0; t < 4; ++t) {
      const Colour c{0.6, 1, 0.95, 0.8};
      BlendOver(p, 16 + i, 36 + t, c);
      BlendOver(p, 16 + t, 36 + i, c);
      BlendOver(p, 495 - i, 36 + t, c);
      BlendOver(p, 495 - t, 36 + i, c);
      BlendOver(p, 16 + i, 219 - t, c);
      BlendOver(p, 16 + t, 219 - i, c);
      BlendOver(p, 495 - i, 219 - t, c);
      BlendOver(p, 495 - t, 219 - i, c);
    }
  }
  return p;
}

Picture Greetings() {
  Picture p = Overlay();
  for (int y = 20; y < 236; ++y) {
    for (int x = 60; x < 452; ++x) {
      const double edge = std::min({x - 60.0, 451.0 - x, y - 20.0, 235.0 - y});
      BlendOver(p, x, y, {0.05, 0.0, 0.1, 0.32 * SmoothStep(0, 10, edge)});
    }
  }
  TextStyle head;
  head.scale = 4;
  head.top = {1, 0.95, 0.5, 1};
  head.bottom = {1, 0.45, 0.1, 1};
  DrawTextCentred(p, 32, "GREETINGS", head);
  TextStyle line;
  line.scale = 2;
  const char* lines[] = {"TO EVERY SCANLINE", "TO THE FIXED-POINT FAITHFUL", "TO ALL WHO WRITE RASTERIZERS",
                         "TO THE PAINTER'S ALGORITHM", "TO PIXELS, POLYGONS, SAWTOOTHS", "AND TO YOU, WATCHING!"};
  int y = 82;
  for (const char* text : lines) {
    DrawTextCentred(p, y, text, line);
    y += 24;
  }
  return p;
}

// The closing picture: dusk over water, the words on top; opaque.
Picture EndPicture() {
  Picture p(FRAME_WIDTH, FRAME_HEIGHT, false);
  const GradientStop sky[] = {{0.0, {0.02, 0.02, 0.1, 1}}, {0.6, {0.4, 0.1, 0.35, 1}}, {1.0, {1.0, 0.6, 0.3, 1}}};
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      const int horizon = 170;
      const double ridge = horizon - 30 - 25 * PeriodicFbm(x / 70.0, 3.0, 64, 4, 0.5, 808);
      Colour c;
      if (y < horizon) {
        c = Gradient(sky, 3, double(y) / horizon);
        if (y > ridge) c = {0.05, 0.02, 0.08, 1};
      } else {
        const int mirror = 2 * horizon - y;
        c = Scale(Gradient(sky, 3, double(mirror) / horizon), 0.55);
        if (mirror > ridge) c = {0.03, 0.01, 0.05, 1};
        c = Add(c, Scale({0.3, 0.2, 0.2, 1}, 0.2 * std::sin(y * 1.7 + std::sin(x * 0.05) * 3)));
      }
      p.At(x, y) = c;
    }
  }
  TextStyle big;
  big.scale = 8;
  big.top = {1, 0.95, 0.8, 1};
  big.bottom = {1, 0.5, 0.3, 1};
  big.shadow = 3;
  DrawTextCentred(p, 40, "THE END", big);
  TextStyle small;
  small.scale = 2;
  DrawTextCentred(p, 120, "QVDEMO - THANKS FOR WATCHING", small);
  return p;
}

}  // namespace

void AddPictures(std::vector<ContentFile>& files) {
  Add(files, "nebula2_3.png", Nebula());
  Add(files, "bk5.png", Plasma());
  Add(files, "envmap02.png", SkyEnvironment());
  Add(files, "envmap04.png", SunsetEnvironment());
  Add(files, "texture2.png", GoldEnvironment());
  Add(files, "partikkel.png", Particle());
  Add(files, "bk.png", MorphBackground());
  Add(files, "bk2.png", OpeningBackground());
  Add(files, "bk4.png", TwirlBackground());
  Add(files, "bk6.png", BallBackground());
  Add(files, "bk7.png", OrganicBackground());
  Add(files, "bk9.png", SplineBackground());
  Add(files, "madeby.png", MadeBy());
  Add(files, "trobb.png", Title());
  Add(files, "grumlefant.png", BeatEmblem());
  Add(files, "tobrim.png", Letterbox());
  Add(files, "greets.png", Greetings());
  Add(files, "chopped.png", EndPicture());
}
