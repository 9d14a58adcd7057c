#include <cstddef>
#include <functional>
#include <vector>

#include "platform/heap.h"
#include "platform/host_program.h"
#include "screen/toolkit.h"
#include "shell/menu_actions.h"
#include "shell/shell.h"

namespace pelmorix {
namespace {

// Room for the screen copies of ten nested windows.
constexpr std::size_t kHeapBytes = 16 * 4096;

// Start-up in its order: the toolkit, then the swap-and-execute engine (which
// installs its exit hook before the shell's), then the shell's main body.
void RunShell(ProgramServices& services, const std::function<void()>& start_engine) {
  std::vector<std::byte> heap_memory(kHeapBytes);
  StackHeap heap(heap_memory.data(), heap_memory.size());
  Toolkit toolkit(services.screen, heap, services.runtime);
  if (start_engine) start_engine();
  MenuActions actions;
  Shell shell(toolkit, services.runtime, actions);
  shell.Main();
}

}  // namespace
}  // namespace pelmorix

int main() {
  return pelmorix::RunHostProgram("pelmorix", [](pelmorix::ProgramServices& services) {
    pelmorix::RunShell(services, nullptr);
  });
}
