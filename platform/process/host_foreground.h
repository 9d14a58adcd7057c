#pragma once

namespace pelmorix {

// The terminal's foreground around a child. A PC program owns the keyboard
// alone; on the host a child runs in a process group of its own with the
// terminal's foreground, so that whatever it leaves behind (a background job, a
// killed job-control shell's foreground job) cannot read the program's keys later,
// and the program's own group takes the foreground back once the child has ended.
class ChildForeground {
 public:
  // Before the fork: whether the program's group holds the terminal's foreground
  // (not so when standard input is no terminal, or the program runs in the
  // background); only then is the foreground passed on and taken back.
  ChildForeground();
  // In the child between fork and exec, with every signal blocked (so that
  // SIGTTOU cannot stop it): a group of its own, and the foreground when the
  // program had it. Async-signal-safe.
  void EnterInChild() const;
  // After the child has ended: the program's group in the foreground again,
  // whatever group the child left there, with SIGTTOU held off meanwhile.
  void TakeBack() const;

 private:
  bool held_ = false;
};

}  // namespace pelmorix
