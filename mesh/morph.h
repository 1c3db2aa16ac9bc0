// Morph targets: a second LWO2 file with the mesh's points moved, and the blend toward it.
#pragma once

#include "mesh/mesh.h"
#include "base/mem_chunk.h"

// Takes the positions of the LWO2 file in `chunk` as the mesh's morph target and keeps a copy of
// the current vertices as the base; frees the chunk's bytes. Returns 1 on success, 0 when the mesh
// holds nothing yet, the chunk is empty or the file is malformed. A file whose point or triangle
// count differs from the mesh's ends the program.
int LoadMorphTarget(Mesh& mesh, MemChunk chunk);

// Sets every vertex position between base (t <= 0 or NaN) and target (t >= 1):
// base + t * (target - base). Returns the number of vertices, or 0 without a morph target.
int MorphBlend(Mesh& mesh, float t, float unused);
