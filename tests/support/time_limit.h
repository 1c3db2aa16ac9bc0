// Test helper: a check run in a child process within a time limit, so that code that waits
// forever fails the test instead of hanging it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

enum class ChildOutcome { PASSED, FAILED, TIMED_OUT };

inline const char* OutcomeName(ChildOutcome outcome) {
  switch (outcome) {
    case ChildOutcome::PASSED: return "passed";
    case ChildOutcome::FAILED: return "failed";
    case ChildOutcome::TIMED_OUT: return "still running when its time was up";
  }
  return "";
}

// Runs check in a forked child; PASSED when it returns true within the seconds, TIMED_OUT (the
// child killed) when it has not returned by then. The child ends with _exit: no test state of
// the parent is touched.
inline ChildOutcome RunWithin(double seconds, const std::function<bool()>& check) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) return ChildOutcome::FAILED;
  if (child == 0) {
    const bool ok = check();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(ok ? 0 : 1);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return ChildOutcome::TIMED_OUT;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildOutcome::PASSED : ChildOutcome::FAILED;
}

}  // namespace testsupport
