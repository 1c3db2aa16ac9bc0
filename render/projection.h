// The perspective projection of an eye-space corner to the screen.
#pragma once

#include "render/render_vertex.h"

// Sets sx, sy from x, y, z with the renderer's focal length, centre and scale. A corner at z = 0
// is projected as if at z = -1 (mirrored around the centre).
void ProjectVertex(RenderVertex& v);
