// The keys the show reacts to, as every platform reports them, and the modifier bits held with them.
#pragma once

#include <cstdint>

enum class Key {
  OTHER,
  ESCAPE,
  Q,
  SPACE,
  RETURN,  // the main Enter key and the keypad's
  F11,
  F12,
  DIGIT_1,  // the number keys 1 to 4, on the main block or the keypad
  DIGIT_2,
  DIGIT_3,
  DIGIT_4,
  LEFT,
  RIGHT,
  PAGE_UP,
  PAGE_DOWN,
  HOME,
  TAB,
  G,
};

// Modifier bits; either key of a pair (left or right) sets the bit.
constexpr uint16_t KEY_MOD_SHIFT = 1;
constexpr uint16_t KEY_MOD_CTRL = 2;
constexpr uint16_t KEY_MOD_ALT = 4;

// Called once for every key press that is not a repeat of a held key.
using KeyHandler = void (*)(Key key, uint16_t modifiers);
