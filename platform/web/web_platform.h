// The browser platform's own calls beside the common interface: the key mapping (for its tests) and
// the asynchronous decoding of the music that the browser's show loop waits for.
#pragma once

#include <cstdint>

#include "platform/keys.h"

// Our key for a DOM KeyboardEvent.code ("Escape", "KeyQ", "Numpad1", ...), and our modifier bits
// for the event's Shift, Ctrl and Alt flags.
Key KeyFromDomCode(const char* code);
uint16_t ModifiersFromDom(bool shift, bool ctrl, bool alt);

// True while the browser is still decoding the track MusicStart was given: its length and
// position are not known yet. False once it is decoded, refused, or when nothing is decoding.
bool MusicDecoding();
