// The perspective projection of an eye-space corner to the screen.
#include "render/projection.h"

#include "render/render_state.h"

Projection CurrentProjection() {
  return Projection{render.focalLength, float(render.centerX), float(render.centerY),
                    render.scaleX, render.scaleY};
}

void ProjectVertex(RenderVertex& v) { ProjectCorner(CurrentProjection(), v); }
