// The first part, the opening: inversion on every bar, the object pushed back on the beats, two logos.
#include "parts/part1_opening.h"

#include "image/blit.h"
#include "image/frame_effects.h"
#include "parts/part_common.h"
#include "scene/draw_scene.h"

Part1State part1;

Part1State::~Part1State() {
  ImageFree(background);
  ImageFree(logo1);
  ImageFree(logo2);
}

void Part1Reset() { ResetState(part1); }

void Part1Setup() {
  Part1State& p = part1;
  LoadShowScene(p.scene, "cumball.xml", 1);
  AppendShowTexture(p.scene, "nebula2_3.png");
  FinishSceneRecipe(p.scene);
  p.background = LoadShowImage("bk2.png");
  p.logo1 = LoadShowImage("madeby.png");
  p.logo2 = LoadShowImage("trobb.png");
}

void Part1Frame() {
  Part1State& p = part1;
  const float step = FrameStep();
  p.clock += step;
  Blit(FrameBuffer, p.background, 0, 0);
  p.scene.frameDelta = step;
  p.scene.Update();
  p.scene.objects->position[2] += p.push;
  DrawScene(p.scene);
  if (p.invertOn) {
    p.invertT += step;
    InvertFade(FrameBuffer, TruncToInt32Saturated(255 - p.invertT * 255));  // full negative at the beat
    if (p.invertT > 1.0f) p.invertOn = 0;
    // Reached only when a track-4 cue re-arms the fade without restarting it, or one long frame
    // carries the timer from below 1 s to 1.5 s or more.
    if (p.invertT >= 1.5f && p.invertT < 13.0f) {
      InvertFade(FrameBuffer, 255 - TruncToInt32Saturated((p.invertT - 0.5) * 170) % 256);
    }
  }
  if (p.pushOn) {
    p.scene.objects->localTime = 10.0f;  // the motion restarts at frame 10 of its own clock
    p.pushOn = 0;
  }
  if (p.clock < 4.0f) {
    Blit(FrameBuffer, p.logo1, 0, 0);
  } else if (p.clock < 12.0f) {
    Blit(FrameBuffer, p.logo2, 0, 0);
  }
}

void Part1CueA() {
  part1.invertOn = 1;
  part1.invertT = 0.0f;
}

void Part1CueB() {
  part1.pushOn = 1;
  part1.push += 10.0f;
}

void Part1CueC() { part1.invertOn = 1; }
