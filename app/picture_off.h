// Frames run without a picture: the frame and the render target set aside while one lives.
#pragma once

#include "image/image.h"
#include "render/render_state.h"

// While one lives, frames are run without a picture: the frame and the render target are empty
// images, so every blit, blend, effect and flush draws nothing, and everything else a frame does
// (clocks, cues, motions, morphs, submissions, the random generator) happens as always. Nothing a
// frame keeps depends on the pixels of an earlier one, so the frame drawn after such a run is the
// one a run with every picture drawn gives.
class PictureOff {
 public:
  PictureOff() : frame_(FrameBuffer), target_(render.renderTarget) {
    FrameBuffer = Image{};
    render.renderTarget = Image{};
  }
  ~PictureOff() {
    FrameBuffer = frame_;
    render.renderTarget = target_;
  }
  PictureOff(const PictureOff&) = delete;
  PictureOff& operator=(const PictureOff&) = delete;

 private:
  Image frame_;
  Image target_;
};
