// The program's icon: a lit ball in a ring on a dark rounded square, drawn at any size.
#pragma once

#include "content/picture.h"

// A size x size picture with alpha (transparent outside the rounded square).
Picture DrawIcon(int size);
