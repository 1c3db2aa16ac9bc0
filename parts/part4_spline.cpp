// The fourth part, the spline: the whole frame, overlay included, is smeared toward its centre every frame,
// and a white flash fades out over 0.3 s after each beat.
#include "parts/part4_spline.h"

#include "image/blit.h"
#include "image/frame_effects.h"
#include "parts/part_common.h"
#include "scene/draw_scene.h"
#include "render/combine.h"
#include "render/render_state.h"

// Part4Setup spells out its recipe in full rather than calling FinishSceneRecipe, because three
// meshes need textures and env-mapping instead of one.
Part4State part4;

Part4State::~Part4State() {
  ImageFree(background);
  ImageFree(overlay);
}

void Part4Reset() { ResetState(part4); }

void Part4Setup() {
  Part4State& p = part4;
  p.background = LoadShowImage("bk9.png");
  LoadShowScene(p.scene, "spline.xml", 3);
  AppendShowTexture(p.scene, "bk5.png");
  AppendShowTexture(p.scene, "nebula2_3.png");
  AppendShowTexture(p.scene, "envmap02.png");
  Mesh* mesh = p.scene.meshes;
  // This walks the first three meshes through next and gives mesh i texture entry i, in append
  // order: bk5, nebula2_3, then envmap02. LoadShowScene was asked for at least three meshes, so
  // the chain holds them.
  for (int i = 0; i < 3; ++i, mesh = mesh->next) mesh->surfaceTexture[0] = &p.scene.textures[i].id;
  SetRenderParam(PARAM_BLEND_MODE, COMBINE_COPY);
  p.scene.time = 0;
  p.scene.objects->localTime = 0;
  mesh = p.scene.meshes;
  for (int i = 0; i < 3; ++i, mesh = mesh->next) mesh->envMap = 1;
  p.overlay = LoadShowImage("tobrim.png");
}

void Part4Frame() {
  Part4State& p = part4;
  const float step = FrameStep();
  Blit(FrameBuffer, p.background, 0, 0);
  p.flashT += step;
  p.scene.frameDelta = step;
  p.scene.Update();
  DrawScene(p.scene);
  Blit(FrameBuffer, p.overlay, 0, 0);
  // The smear runs after the overlay blit, so the overlay is smeared as well, at a fixed 128 in
  // every frame.
  RadialSmear(FrameBuffer, WIDTH / 2, HEIGHT / 2, 6000, 128);
  // The amount is 0 at the beat, 127 at 0.15 s and about 254 near 0.3 s. flashT starts at 10, so
  // nothing flashes before the first cue.
  if (p.flashT < 0.3f) FadeToColour(FrameBuffer, TruncToInt32Saturated(p.flashT * 255 * 3.33), WHITE);
}

void Part4CueA() { part4.flashT = 0.0f; }
