// LightWave object (LWO2) files of one layer, one surface, triangles, UV maps and one still image.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/vec3.h"

// A triangle mesh in LightWave's coordinates (y up, +z away from a viewer in front of the object).
// Triangles wind so that Cross(b - a, c - a) points out of the object, which is how the show's
// renderer keeps a face turned toward the eye.
struct LwoModel {
  std::vector<Vec3> points;
  std::vector<std::array<int, 3>> triangles;
  std::vector<std::array<double, 2>> uv;          // per point, the "Texture" map (v = 0 at the bottom)
  std::vector<std::array<double, 2>> lightmapUv;  // per point, the "Lightmap" map; empty when none
  std::string surface = "Default";
  std::string image;  // file name of the surface's image, as the surface's clip names it
};

// The whole file, FORM to the last byte, big-endian.
std::vector<uint8_t> WriteLwo2(const LwoModel& model);
