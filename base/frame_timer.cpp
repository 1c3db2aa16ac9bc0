// The frame timer on the monotonic steady clock, and the fixed-step clock of deterministic runs.
#include "base/frame_timer.h"

#include <chrono>

FrameTimer frameTimer;

namespace {

struct CounterState {
  CounterHook hook = nullptr;  // null: the steady clock
};
CounterState counter;

}  // namespace

void FrameTimerReset() { frameTimer = FrameTimer{}; }

CounterHook SetCounterHook(CounterHook hook) {
  const CounterHook previous = counter.hook;
  counter.hook = hook;
  return previous;
}

int64_t ReadCounter() {
  if (counter.hook != nullptr) return counter.hook();
  return int64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

int64_t CounterFrequency() {
  using Period = std::chrono::steady_clock::period;
  static_assert(Period::num == 1, "the counter ticks a whole fraction of a second");
  return int64_t(Period::den);
}

double SteadySeconds() { return double(ReadCounter()) / double(CounterFrequency()); }

void FrameTimer::Start() {
  secondsPerCount = 1.0 / double(CounterFrequency());
  startCount = ReadCounter();
  lastTime = Elapsed();
  timeStep = 0.0f;
}

float FrameTimer::Elapsed() const {
  // The count difference goes through the double factor; only the result is narrowed to float.
  return float(double(ReadCounter() - startCount) * secondsPerCount);
}

void FrameTimer::Tick() {
  float t = Elapsed();
  while (t == lastTime) t = Elapsed();
  timeStep = t - lastTime;
  lastTime = t;
}

void FrameTimer::TickFixed(double fps) {
  timeStep = float(1.0 / fps);
  lastTime += timeStep;
}
