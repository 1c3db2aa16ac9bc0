// Seeking: the show's fixed-step history kept as snapshots of the whole show state at regular
// frames, from which any moment is reached exactly, whatever happened before.
#pragma once

#include <cstddef>
#include <vector>

#include "app/show_snapshot.h"
#include "app/viewer_controls.h"

// The show at a moment t is what a late start to t gives: every frame from the beginning run at
// the fixed step of 1 / fps, and the first frame whose clock reaches t drawn. The history is that
// run, remembered as a snapshot every SNAPSHOT_SECONDS of show time. It is run on by the catch-up
// of a late start, while the live show waits for the display, and by the seeks themselves; its
// frames before the one sought are run without a picture (nothing a frame keeps depends on the
// pixels of an earlier one, nor on the triangles a batch makes), which takes about a twentieth of
// a drawn frame's time.
constexpr float SNAPSHOT_SECONDS = 1.0f;

struct ScrubState {
  bool active = false;
  double fps = 60.0;
  int interval = 120;  // frames between snapshots
  int lastFrame = 0;   // the last frame the show shows at this step
  // snapshots[i] is the state after frame i * interval; as many as the history has reached.
  std::vector<ShowSnapshot> snapshots;
  ShowSnapshot frontier;  // the history's newest state, at frontier.frame
  ShowSnapshot live;      // the live show, set aside while the history runs on
};
extern ScrubState scrub;

void ScrubReset();

// Starts a history at the show's state just after set-up (frame 0), at the step 1 / fps.
void ScrubBegin(double fps);

// The live show has just run frame `frame` of the fixed-step run from the beginning (a late
// start's catch-up): a snapshot is kept when one is due, and the history's frontier moves to it.
void ScrubNoteFrame(int frame);

// Runs the history on for at most `seconds` of real time, without a picture and without
// changing the live show. Stops at the show's last frame.
void ScrubAdvance(double seconds);

// The frame a moment falls on: the first frame whose clock is at least `seconds`, at least 1 and
// at most the last frame.
int ScrubFrameAt(float seconds);

// Puts the show at the frame `seconds` falls on (ScrubFrameAt): the state and the picture in the
// frame buffer are exactly those of the fixed-step run. Returns false when no history was begun.
bool ScrubSeek(float seconds);

// Where a request from the viewer goes from the moment `clock` of part `part`; a negative value
// when it goes nowhere (no part after the last).
float SeekTarget(const SeekRequest& request, float clock, int part);

// The memory the snapshots take, the frontier and the live copy included.
size_t ScrubBytes();

// The history from part `part` on no longer holds: the part was set up anew, and `fresh` holds
// its state straight after set-up. Snapshots taken before the part began get that fresh state in
// place of its old one (the part had not run yet), later ones are dropped.
void ScrubForgetFromPart(int part, const PartsPlay& fresh);
