// The second part, the morph: the object lifted and lowered on the first beats, spun on every beat, with a
// white flash and the overlay cross-faded out after each one.
#include "parts/part2_morph.h"

#include "image/blit.h"
#include "mesh/morph.h"
#include "parts/part_common.h"
#include "scene/draw_scene.h"
#include "render/combine.h"
#include "render/render_state.h"

Part2State part2;

Part2State::~Part2State() {
  ImageFree(background);
  ImageFree(overlay);
  ImageFree(snapshot);
}

void Part2Reset() { ResetState(part2); }

void Part2Setup() {
  Part2State& p = part2;
  p.background = LoadShowImage("bk.png");
  LoadShowScene(p.scene, "morph.xml", 1);
  AppendShowTexture(p.scene, "nebula2_3.png");
  p.overlay = LoadShowImage("grumlefant.png");
  FinishSceneRecipe(p.scene);
  p.snapshot = ImageCreate(WIDTH, HEIGHT);
}

void Part2Frame() {
  Part2State& p = part2;
  const float step = FrameStep();
  p.clock += step;
  p.scene.frameDelta = step;
  p.scene.Update();
  Blit(FrameBuffer, p.background, 0, 0);
  SceneObject& first = *p.scene.objects;
  first.position[1] = p.raised ? 10.0f : 0.0f;
  MorphBlend(*p.scene.meshes, MorphFactor(p.clock), 1.0f);
  first.rotation[0] += p.spin;
  SetRenderParam(PARAM_BLEND_MODE, COMBINE_COPY);
  DrawScene(p.scene);
  // The finished frame with the overlay laid over it; the frame fades from that toward itself.
  Blit(p.snapshot, FrameBuffer, 0, 0);
  Blit(p.snapshot, p.overlay, 0, 0);
  p.flashT += step;
  if (p.flashT < 0.5f) CrossFade(FrameBuffer, p.snapshot, TruncToInt32Saturated(255 - p.flashT * 512));
  if (p.flashT < 0.15f) ImageFill(FrameBuffer, WHITE);
}

namespace {
void CountCue() {
  Part2State& p = part2;
  p.cueCount += 1;
  if (p.cueCount == 1 || p.cueCount == 3) p.raised = 1;
  if (p.cueCount == 2 || p.cueCount == 4) p.raised = 0;
}
}  // namespace

void Part2CueA() {
  CountCue();
  part2.flashT = 0.0f;
  part2.spin += 20.0f;
}

void Part2CueB() { CountCue(); }
