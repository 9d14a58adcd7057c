// Preloaded into a program under test (LD_PRELOAD): every fsync first sleeps for
// SLOW_SYNC_MS milliseconds, standing in for a slow disk, then does the real one.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

extern "C" int fsync(int fd) {
  if (const char* setting = std::getenv("SLOW_SYNC_MS")) {
    long ms = std::strtol(setting, nullptr, 10);
    timespec delay = {ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&delay, nullptr);
  }
  auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}
