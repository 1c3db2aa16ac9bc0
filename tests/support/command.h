// Test helper: a command line run through the shell, with its standard output collected whole.
#pragma once

#include <stdio.h>

#include <string>

namespace testsupport {

struct CommandResult {
  int status = -1;     // as pclose gives it: 0 when the command exited with 0; -1 when it did not start
  std::string output;  // standard output, byte for byte
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}

}  // namespace testsupport
