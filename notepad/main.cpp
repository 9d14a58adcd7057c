#include <cstdlib>
#include <memory>
#include <vector>

#include "notepad/notepad.h"
#include "notepad/usage.h"
#include "platform/dos/host_drives.h"
#include "platform/dos/host_files.h"
#include "platform/dos/page_first_dos.h"
#include "platform/memory/stack_heap.h"
#include "platform/process/host_launch_log.h"
#include "platform/process/host_shell_presence.h"
#include "platform/terminal/host_program.h"
#include "screen/lock_wait_notice.h"
#include "screen/toolkit.h"

namespace pelmorix {
namespace {

void RunNotepad(ProgramServices& services) {
  Runtime& runtime = services.runtime;
  // The notepad runs whole while it runs: it swaps nothing out, so its objects
  // live on the stack and its window copies in a plain buffer.
  std::vector<std::byte> heap_memory(Notepad::kHeapBytes);
  StackHeap heap(heap_memory.data(), heap_memory.size());
  // The toolkit first: the notepad draws through it, on the whole screen as its
  // start-up leaves the text area.
  Toolkit toolkit(services.screen, heap, runtime);
  HostDrives drives(HostDrives::MappingFromEnvironment(), services.names);
  // The notepad uses no expanded memory, so the driver's device is not there.
  HostFiles files(drives, [] { return false; });
  // What the notepad writes before a file operation ("Writing n records.") is on
  // the terminal while it runs.
  PageFirstDos dos(files, drives, [&services] { services.screen.Present(); });
  HostShellPresence shell(std::getenv(kShellVariable));
  // The shell's log, which the notepad inherits by its setting: a note given up
  // for another node's lock is told there too.
  std::unique_ptr<HostLaunchLog> log =
      HostLaunchLog::FromSetting(std::getenv(kLaunchLogVariable), services.names, "scriblet");
  LockWaitNotice lock_wait(toolkit, log.get());
  Notepad notepad(toolkit, runtime, dos, services.clock, shell, lock_wait);
  // Main installs the exit handler before the guard looks for the shell, so that a
  // refusal ends through it too; then the background and the menu.
  notepad.Main();
}

}  // namespace
}  // namespace pelmorix

int main(int argc, char** argv) {
  if (auto answered = pelmorix::HandleStandardOptions(argc, argv, pelmorix::kNotepadProgram))
    return *answered;
  return pelmorix::RunHostProgram("scriblet", pelmorix::RunNotepad);
}
