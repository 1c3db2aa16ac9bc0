// Program entry: brings the show up, runs it, and shuts it down.
#include <cstdio>

int main() {
  std::puts("qvdemo: the shell is not built yet");
  return 0;
}
