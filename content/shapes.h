// The show's objects as parametric surfaces: tori, knots, twisted and blobby forms, balls, and
// their morph targets (same points in the same order).
#pragma once

#include <functional>

#include "content/lwo2_writer.h"

// A closed surface sampled on a (columns + 1) x (rows + 1) grid of (u, v) in 0..1; the last column
// repeats the first (a texture seam). With poles, rows 0 and `rows` collapse to one point each;
// without, the last row repeats the first (a ring, such as a torus).
struct SurfaceGrid {
  int columns = 32;
  int rows = 16;
  bool poles = false;        // rows 0 and `rows` are single points (lat-long topology)
  double uRepeat = 1.0;      // texture repeats around u and v
  double vRepeat = 1.0;
};

using SurfaceFunction = std::function<Vec3(double u, double v)>;

// Samples the surface onto the grid: points, triangles, the "Texture" UV map. Triangles are wound
// so that the mesh's signed volume is positive (faces turned outward for the renderer).
LwoModel SampleSurface(const SurfaceGrid& grid, const SurfaceFunction& surface);
// Samples a second shape on the same grid with the triangles of `base`: a morph target.
LwoModel SampleMorphTarget(const LwoModel& base, const SurfaceGrid& grid, const SurfaceFunction& surface);

// Signed volume of a closed triangle mesh (positive when the faces turn outward).
double SignedVolume(const LwoModel& model);

// The shapes (radii in LightWave units).
Vec3 RibbedBall(double u, double v);            // a ball with eight raised ribs and a waist band
Vec3 Torus(double u, double v);                 // ring radius 5, tube radius 2
Vec3 TrefoilTube(double u, double v);           // a trefoil knot tube on the torus's grid
Vec3 TwirlSpindle(double u, double v);          // a five-pointed star spindle, half a turn of twist
Vec3 TwirlSpindleWound(double u, double v);     // the same spindle wound one and a half turns, fuller
Vec3 KnotTube(double u, double v);              // a (2, 5) torus knot tube
Vec3 CoilRing(double u, double v);              // a tube wound twelve times around a ring
Vec3 Ball(double u, double v);                  // a round ball of radius 5
Vec3 SpikyBall(double u, double v);             // the ball pulled out into twelve spikes
Vec3 Blob(double u, double v);                  // an organic form with slow lobes
Vec3 BlobBudding(double u, double v);           // the same form with its lobes moved and swollen
