// The fifth part, the ball: three kinds of beat effect - a white flash, a pulse into the negative and back,
// and a radial smear whose centre jumps around the middle of the frame, with a white frame.
#include "parts/part5_ball.h"

#include "image/blit.h"
#include "image/frame_effects.h"
#include "mesh/morph.h"
#include "parts/part_common.h"
#include "scene/draw_scene.h"

Part5State part5;

Part5State::~Part5State() {
  ImageFree(background);
  ImageFree(greetings);
}

void Part5Reset() { ResetState(part5); }

void Part5Setup() {
  Part5State& p = part5;
  p.background = LoadShowImage("bk6.png");
  LoadShowScene(p.scene, "ball.xml", 1);
  AppendShowTexture(p.scene, "texture2.png");
  FinishSceneRecipe(p.scene);
  p.greetings = LoadShowImage("greets.png");
}

void Part5Frame() {
  Part5State& p = part5;
  const float step = FrameStep();
  p.clock += step;
  p.scene.frameDelta = step;
  p.flashT += step;
  p.invertT += step;
  p.smearT += step;
  p.scene.Update();
  Blit(FrameBuffer, p.background, 0, 0);
  MorphBlend(*p.scene.meshes, MorphFactor(p.clock), 1.0f);
  if (p.jumpOn) {
    p.scene.camera->localTime += 50.0f;  // 50 scene frames ahead
    p.jumpOn = 0;
  }
  DrawScene(p.scene);
  if (p.flashT < 0.3f) FadeToColour(FrameBuffer, TruncToInt32Saturated(p.flashT * 255 * 3.33), WHITE);
  if (p.invertT < 0.5f) {
    InvertFade(FrameBuffer, TruncToInt32Saturated(p.invertT * 512));
  } else if (p.invertT < 1.0f) {
    InvertFade(FrameBuffer, TruncToInt32Saturated(255 - (p.invertT - 0.5) * 512));
  }
  if (p.smearT < 0.5f) {
    int first = PartRandom();
    int second = PartRandom();
    int cy = HEIGHT / 2 - 50 + first % 100;
    int cx = WIDTH / 2 - 50 + second % 100;
    RadialSmear(FrameBuffer, cx, cy, 6000, 64);
  }
  if (p.smearT < 0.1f) ImageFill(FrameBuffer, WHITE);
  if (p.clock < 10.0f) Blit(FrameBuffer, p.greetings, 0, 0);
}

void Part5CueA() {
  part5.smearT = 0.0f;
  part5.jumpOn = 1;
}

void Part5CueB() { part5.jumpOn = 1; }

void Part5CueC() {
  part5.invertT = 0.0f;
  part5.jumpOn = 1;
}

void Part5CueD() {
  part5.flashT = 0.0f;
  part5.jumpOn = 1;
}
