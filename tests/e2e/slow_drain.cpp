// Preloaded into a program under test (LD_PRELOAD): every tcdrain first sleeps for
// SLOW_DRAIN_MS milliseconds, standing in for a slow line (a serial port at 9600
// bit/s) whose bytes take that long to leave, then does the real one.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

extern "C" int tcdrain(int fd) {
  if (const char* setting = std::getenv("SLOW_DRAIN_MS")) {
    long ms = std::strtol(setting, nullptr, 10);
    timespec delay = {ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&delay, nullptr);
  }
  auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "tcdrain"));
  return real(fd);
}
