// The renderer's start-up and shutdown, and the start of each frame: every renderer record at once.
#include "render/renderer.h"

#include "image/image.h"
#include "render/clip.h"
#include "render/matrix.h"
#include "render/render_state.h"
#include "render/sort_list.h"
#include "render/triangle_list.h"

void RendererInit() {
  TriangleListInit();
  SortListInit();
  render.focalLength = FOCAL_LENGTH;
  render.centerX = CENTER_X;
  render.centerY = CENTER_Y;
  render.scaleX = SCALE_X;
  render.scaleY = SCALE_Y;
  BuildClipPlanes(render.clipPlanes, CLIP_VIEW_WIDTH, CLIP_VIEW_HEIGHT, FOCAL_LENGTH, NEAR_THRESHOLD);
  render.renderTarget = FrameBuffer;
}

// Frees everything the renderer owns and puts every renderer record back to its initial value.
void RendererShutdown() {
  TriangleListReset();
  for (int i = 0; i < render.textures.count; ++i) ImageFree(render.textures.slots[i].image);
  SortListReset();
  MatrixReset();
  render = RenderState{};
}

void BeginFrame() {
  triangleList.count = 0;
  sortList.count = 0;
}
