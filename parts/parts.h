// The seven parts of the show, and a reset that puts every part back to its initial state.
#pragma once

#include "parts/part1_opening.h"
#include "parts/part2_morph.h"
#include "parts/part3_twirl.h"
#include "parts/part4_spline.h"
#include "parts/part5_ball.h"
#include "parts/part6_particles.h"
#include "parts/part7_end.h"

// Every part's scene, images, timers and flags back to their initial values, and the shared
// random generator back to its seed, as at program start.
void PartsReset();
