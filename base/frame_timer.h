// The frame timer: real elapsed seconds from a monotonic counter, and the length of the last frame.
#pragma once

#include <cstdint>

// Everything in the show advances by timeStep: the show clock, every part's timers and scene clocks.
struct FrameTimer {
  int64_t startCount = 0;        // counter value read by Start
  double secondsPerCount = 0.0;  // 1 / counter frequency
  float lastTime = 0.0f;         // seconds since Start at the previous Tick
  float timeStep = 0.0f;         // seconds between the last two ticks; 0 after Start

  void Start();
  float Elapsed() const;  // seconds since Start
  // Measures the last frame; spins until the clock has moved, so a step is never 0.
  void Tick();
  // The fixed-step clock of deterministic runs (capture, benchmark, tests): every frame lasts
  // exactly float(1 / fps) seconds, whatever the real time.
  void TickFixed(double fps);
};

extern FrameTimer frameTimer;

void FrameTimerReset();

// The monotonic counter and its frequency (counts per second).
int64_t ReadCounter();
int64_t CounterFrequency();

// Puts `hook` in place of the monotonic counter that ReadCounter reads (counts of
// CounterFrequency), for tests that decide how much time passes; null: the monotonic counter
// again. Returns the previous hook. FrameTimerReset leaves it as it is.
using CounterHook = int64_t (*)();
CounterHook SetCounterHook(CounterHook hook);

// Seconds of the monotonic counter, for measuring real time (deadlines, progress, benchmarks).
double SteadySeconds();
