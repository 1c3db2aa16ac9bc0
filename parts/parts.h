// The seven parts of the show, a reset that puts every part back to its initial state, and their
// play state saved and put back whole.
#pragma once

#include <cstddef>

#include "parts/part1_opening.h"
#include "parts/part2_morph.h"
#include "parts/part3_twirl.h"
#include "parts/part4_spline.h"
#include "parts/part5_ball.h"
#include "parts/part6_particles.h"
#include "parts/part7_end.h"
#include "parts/part_common.h"
#include "scene/scene.h"

// Every part's scene, images, timers and flags back to their initial values, and the shared
// random generator back to its seed, as at program start.
void PartsReset();
// One part's scene, images, timers and flags back to their initial values (1 to 7).
void PartReset(int part);

constexpr int SCENE_PARTS = 6;  // parts 1 to 6 each have a scene; part 7 changes nothing

// Everything the parts' frames and cues change: each part's Play record, the play state of its
// scene, and the shared random generator. What set-up loaded is not in it.
struct PartsPlay {
  Part1Play part1;
  Part2Play part2;
  Part3Play part3;
  Part4Play part4;
  Part5Play part5;
  Part6Play part6;
  ScenePlay scenes[SCENE_PARTS];  // parts 1 to 6
  PartRandomState random;
};

// One part's share of the record (1 to 7; part 7 has none). RestorePartPlay returns false, leaving
// the part as it is, when the record's scene does not match the part's (it was loaded anew).
void SavePartPlay(int part, PartsPlay& play);
bool RestorePartPlay(int part, const PartsPlay& play);
// One part's share copied from one record into another.
void CopyPartPlay(int part, const PartsPlay& from, PartsPlay& to);
// All seven parts and the generator; nothing is restored unless every scene fits.
void SavePartsPlay(PartsPlay& play);
bool RestorePartsPlay(const PartsPlay& play);
// The heap bytes the record holds besides its own size.
size_t PartsPlayHeapBytes(const PartsPlay& play);
