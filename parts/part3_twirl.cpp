// The third part, the twirl: after each beat a radial smear builds up over a second and a white flash over
// the first tenth of it, both ending abruptly.
#include "parts/part3_twirl.h"

#include "image/blit.h"
#include "image/frame_effects.h"
#include "mesh/morph.h"
#include "parts/part_common.h"
#include "scene/draw_scene.h"
#include "render/combine.h"
#include "render/render_state.h"

Part3State part3;

Part3State::~Part3State() { ImageFree(background); }

void Part3Reset() { ResetState(part3); }

void Part3Setup() {
  Part3State& p = part3;
  p.background = LoadShowImage("bk4.png");
  LoadShowScene(p.scene, "twirl1.xml", 1);
  AppendShowTexture(p.scene, "bk5.png");
  FinishSceneRecipe(p.scene);
}

void Part3Frame() {
  Part3State& p = part3;
  const float step = FrameStep();
  p.clock += step;
  p.smearT += step;
  Blit(FrameBuffer, p.background, 0, 0);
  p.scene.frameDelta = step;
  MorphBlend(*p.scene.meshes, MorphFactor(p.clock), 1.0f);  // before the update in this part
  p.scene.Update();
  SetRenderParam(PARAM_BLEND_MODE, COMBINE_ADD_MODULATED);
  DrawScene(p.scene);
  if (p.smearT < 1.0f) {
    RadialSmear(FrameBuffer, WIDTH / 2, HEIGHT / 2, 6000, TruncToInt32Saturated(255 - p.smearT * 255));
  }
  if (p.smearT < 0.1f) FadeToColour(FrameBuffer, TruncToInt32Saturated(255 - p.smearT * 2550), WHITE);
  SetRenderParam(PARAM_BLEND_MODE, COMBINE_COPY);
}

void Part3CueA() { part3.smearT = 0.0f; }
