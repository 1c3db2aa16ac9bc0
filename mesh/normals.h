// Face normals and smooth vertex normals of a mesh.
#pragma once

#include "mesh/mesh.h"

// Fills faceNormal of every polygon with (P0 - P1) x (P1 - P2), not normalised, and gives every
// vertex the normalised mean of the face normals of all polygon corners that lie exactly at its
// position (once per such corner, summed in polygon order, then corner order). Copies of a vertex
// split along a UV seam therefore share one normal. A vertex with no such corner keeps its normal.
void ComputeNormals(Mesh& mesh);
