#include "platform/process/host_vector_exchange.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/program/runtime.h"

namespace pelmorix {
namespace {

// Records the terminal hand-over and what SIGINT was doing at that moment.
class RecordingConsole : public ConsoleHost {
 public:
  void Present(const VideoPage&, const CursorState&) override {}
  std::optional<KeyStroke> WaitKey() override { return std::nullopt; }
  bool KeyWaiting() override { return false; }
  void FlushKeys() override {}
  void Sleep(uint32_t) override {}
  void ReleaseTerminal() override { events.push_back(std::string("release, SIGINT ") + Sigint()); }
  void ReclaimTerminal() override { events.push_back(std::string("reclaim, SIGINT ") + Sigint()); }

  static const char* Sigint() {
    struct sigaction current = {};
    sigaction(SIGINT, nullptr, &current);
    return current.sa_handler == SIG_IGN   ? "ignored"
           : current.sa_handler == SIG_DFL ? "default"
                                           : "caught";
  }

  std::vector<std::string> events;
};

TEST(HostVectorExchangeTest, HandsTerminalAndSignalsBackBeforeARunAndTakesThemAfter) {
  Runtime runtime;
  HostSignals signals;
  signals.Install(runtime);
  RecordingConsole console;
  VideoPage page;
  TextScreen screen(page, console, runtime);
  HostVectorExchange vectors(screen, console, signals);

  vectors.ExchangeVectors();
  EXPECT_TRUE(vectors.HandedBack());
  EXPECT_STREQ(RecordingConsole::Sigint(), "ignored");
  // SIGTERM is only recorded while the child runs.
  raise(SIGTERM);
  EXPECT_EQ(runtime.TakeTermination(), SIGTERM);

  vectors.ExchangeVectors();
  EXPECT_FALSE(vectors.HandedBack());
  EXPECT_STREQ(RecordingConsole::Sigint(), "caught");
  signals.Uninstall();
  // The terminal goes first and comes back last, each time with the program's own
  // SIGINT handler still (or again) in place.
  EXPECT_EQ(console.events,
            (std::vector<std::string>{"release, SIGINT caught", "reclaim, SIGINT caught"}));
}

}  // namespace
}  // namespace pelmorix
