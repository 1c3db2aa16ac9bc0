// The seventh part, the end picture.
#include "parts/part7_end.h"

#include "image/blit.h"
#include "parts/part_common.h"

Part7State part7;

Part7State::~Part7State() { ImageFree(picture); }

void Part7Reset() { ResetState(part7); }

void Part7Setup() { part7.picture = LoadShowImage("chopped.png"); }

// The same picture is drawn in every frame, with no clock or cue, so this part keeps no play
// state.
void Part7Frame() { Blit(FrameBuffer, part7.picture, 0, 0); }
