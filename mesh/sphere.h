// Procedural latitude-longitude sphere with a seam column for wrapped textures.
#pragma once

#include "mesh/mesh.h"

// Fills an empty mesh with a sphere of |radius| in bands of 360/slices degrees: slices/2 bands of
// slices + 1 vertex pairs, two triangles per band and slice, one surface without a polygon list.
// A slice count below 3, or one whose vertices would not fit 16-bit indices, leaves the mesh empty.
void CreateSphere(Mesh& mesh, double radius, int slices);
