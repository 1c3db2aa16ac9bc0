// The sixth part, the particles: every sprite circles a vertical line and sinks one turn per 2 pi of angle,
// restarting at the top with a new speed once it passes -10.
#include "parts/part6_particles.h"

#include <cmath>

#include "image/blit.h"
#include "image/frame_effects.h"
#include "mesh/morph.h"
#include "parts/part_common.h"
#include "scene/draw_scene.h"
#include "render/combine.h"
#include "render/render_state.h"

Part6State part6;

Part6Play::Part6Play() {
  for (Sprite& sprite : sprites) {
    sprite = Sprite{};
    sprite.size = 0.5f;
  }
}

Part6State::~Part6State() { ImageFree(background); }

void Part6Reset() { ResetState(part6); }

void Part6Setup() {
  Part6State& p = part6;
  p.background = LoadShowImage("bk7.png");
  LoadShowScene(p.scene, "org.xml", 1);
  AppendShowTexture(p.scene, "envmap04.png");
  FinishSceneRecipe(p.scene);
  LoadShowTexture(p.spriteTexture, "partikkel.png");
  for (Sprite& sprite : p.sprites) {
    sprite.texture = p.spriteTexture.id;
    sprite.size = 0.5f;
    sprite.position[1] = float(PartRandom() % 10 + 10);  // the height doubles as the angle
    sprite.speed = float((PartRandom() % 200) * -0.1);
    sprite.radius = (PartRandom() % 150) * 0.033333335f + 4.0f;
    sprite.position[0] = sprite.radius;
  }
}

void Part6Frame() {
  Part6State& p = part6;
  const float step = FrameStep();
  p.clock += step;
  p.scene.frameDelta = step;
  p.flashT += step;
  if (p.jumpOn) p.scene.objects->localTime += 30.0f;
  p.scene.Update();
  p.jumpOn = 0;
  Blit(FrameBuffer, p.background, 0, 0);
  MorphBlend(*p.scene.meshes, MorphFactor(p.clock), 1.0f);
  SetRenderParam(PARAM_BLEND_MODE, COMBINE_ADD_MODULATED);
  DrawScene(p.scene);
  if (p.spritesOn) {
    for (Sprite& sprite : p.sprites) {
      float angle = sprite.position[1] + step * sprite.speed;
      sprite.position[1] = angle;
      sprite.position[0] = float(std::cos(double(angle)) + sprite.radius);
      sprite.position[2] = float(std::sin(double(angle)));
      if (angle < -10.0f) {
        sprite.position[1] = 10.0f;
        sprite.speed = float((PartRandom() % 200) * -0.01);
      }
    }
  }
  DrawSprites(p.sprites, PART6_DRAWN_SPRITES, nullptr, 8.0f);  // leaves blend mode 4
  // Taken modulo 256 by the fade: negative sines wrap to a nearly full inversion.
  InvertFade(FrameBuffer, TruncToInt32Saturated(std::sin(double(p.clock)) * 255));
  if (p.flashT < 0.3f) FadeToColour(FrameBuffer, TruncToInt32Saturated(p.flashT * 255 * 3.33), WHITE);
}

void Part6CueA() {
  part6.flashT = 0.0f;
  part6.spritesOn = 1;
}

void Part6CueB() { part6.spritesOn = 1; }

void Part6CueC() {
  part6.spritesOn = 1;
  part6.jumpOn = 1;
}
