// The perspective projection of an eye-space corner to the screen.
#include "render/projection.h"

#include "render/render_state.h"

void ProjectVertex(RenderVertex& v) {
  const float d = v.z == 0.0f ? -1.0f : v.z;
  const float k = render.focalLength / d;
  v.sx = (v.x * k + float(render.centerX)) * render.scaleX;
  v.sy = (v.y * k + float(render.centerY)) * render.scaleY;
}
