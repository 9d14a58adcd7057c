// A small program on the terminal layer for the end-to-end tests: it shows every
// code-page-437 glyph and every PC colour, logs the PC codes of the keys it reads,
// reads lines, pauses and runs a child, so that all of the layer can be seen from
// outside before the real programs exist.
//
// Keys: Ctrl-X ends (exit 0), Ctrl-L clears the key log, Ctrl-E reads a line,
// Ctrl-P pauses for 3 s, Ctrl-V runs $PROBE_CHILD with the terminal handed over.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal/host_program.h"

namespace pelmorix {
namespace {

constexpr int kLogTop = 19;
constexpr int kLogBottom = 21;
constexpr std::size_t kLogCells = 80 * (kLogBottom - kLogTop + 1);

void PaintPattern(TextScreen& screen) {
  for (int b = 0; b < 256; ++b) {
    screen.MoveCursor(1 + b % 16, 1 + b / 16);
    screen.PutAtCursor(static_cast<uint8_t>(b), 0x07);
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      auto attr = static_cast<uint8_t>(foreground + 16 * background);
      screen.MoveCursor(19 + foreground, 1 + background);
      screen.PutAtCursor(static_cast<uint8_t>(kHex[foreground]), attr);
      if (background < 2) {
        screen.MoveCursor(37 + foreground, 1 + background);
        screen.PutAtCursor(static_cast<uint8_t>(kHex[foreground]), attr | 0x80);
      }
    }
  }
  screen.SetForeground(7);
  screen.SetBackground(0);
  screen.MoveCursor(1, 18);
  screen.WriteText("keys:");
}

void ShowLog(TextScreen& screen, std::string& log) {
  while (log.size() > kLogCells) {
    std::size_t cut = log.find(' ', log.size() - kLogCells);
    log.erase(0, cut == std::string::npos ? log.size() - kLogCells : cut + 1);
  }
  screen.SetArea(1, kLogTop, 80, kLogBottom);
  screen.ClearArea();
  screen.WriteText(log);
  screen.SetArea(1, 1, 80, 25);
  screen.MoveCursor(1, 25);
}

void ReadOneLine(TextScreen& screen) {
  screen.SetArea(1, 22, 80, 24);
  screen.ClearArea();
  screen.WriteText("line: ");
  std::string line = screen.ReadLine();
  screen.MoveCursor(1, 2);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (char c : line) {
    auto byte = static_cast<uint8_t>(c);
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
    hex += ' ';
  }
  screen.WriteText("hex: " + hex);
  screen.MoveCursor(1, 3);
  screen.WriteText("echo: " + line);
  screen.SetArea(1, 1, 80, 25);
}

void RunChild(ProgramServices& services) {
  const char* command = std::getenv("PROBE_CHILD");
  if (command == nullptr) return;
  services.screen.Present();
  services.console.ReleaseTerminal();
  services.signals.HandOver();
  pid_t child = fork();
  if (child == 0) {
    services.signals.RestoreStartupInChild();
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child > 0)
    while (waitpid(child, &status, 0) < 0) {
    }
  services.signals.TakeOver();
  services.console.ReclaimTerminal();
}

void Probe(ProgramServices& services) {
  TextScreen& screen = services.screen;
  PaintPattern(screen);
  std::string log;
  ShowLog(screen, log);
  for (;;) {
    uint8_t ch = screen.ReadKeyboard();
    std::string entry = std::to_string(ch);
    if (ch == 0) entry += ":" + std::to_string(screen.ReadKeyboard());
    switch (ch) {
      case 24:
        return;
      case 12:
        log.clear();
        break;
      case 5:
        ReadOneLine(screen);
        break;
      case 16:
        screen.Pause(3000);
        log += "P ";
        break;
      case 22:
        RunChild(services);
        log += "V ";
        break;
      default:
        log += entry + " ";
        break;
    }
    ShowLog(screen, log);
  }
}

}  // namespace
}  // namespace pelmorix

int main() {
  return pelmorix::RunHostProgram("term_probe", pelmorix::Probe);
}
