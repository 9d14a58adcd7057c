#pragma once

#include "platform/program/standard_options.h"

namespace pelmorix {

// What pelmorix --help and --version answer; the version comes from the build.
inline constexpr ProgramInfo kShellProgram{
    "pelmorix", PELMORIX_VERSION,
    "Usage: pelmorix [-h | --help] [-V | --version]\n"
    "\n"
    "A menu shell for the operator of a bulletin board system, on an 80 x 25\n"
    "colour text screen. From its menu bar it starts the BBS utilities found in\n"
    "the directory it was started in, up to ten programs of your own, an editor,\n"
    "a command shell and the notepad scriblet. It takes no other arguments and\n"
    "needs a terminal on standard input and output.\n"
    "\n"
    "Keys: arrows, Tab, Shift-Tab, Home, End, PgUp and PgDn move the highlight;\n"
    "Enter or a hot letter chooses; F1 shows help; Alt-F5 shows the user screen\n"
    "(what the last program left on the terminal) until a key is pressed; Esc\n"
    "leaves a menu, and on the menu bar asks whether to quit.\n"
    "\n"
    "Files, in the current directory: pelmorix.dat (the user menu), pelmorix.edt\n"
    "(the editor), SWAP.$$$ (the swap file while a program runs), scriblet.exe\n"
    "(the notepad; when it is not there, the one installed beside pelmorix).\n"
    "\n"
    "Environment:\n"
    "  PELMORIX_EMS=off|KiB   expanded memory for the swap image: off (or 0) for\n"
    "                         none, else its size in KiB; 2048 when unset\n"
    "  PELMORIX_DRIVES=D=/dir;E=/dir\n"
    "                         drive letters besides C:, which is the root /\n"
    "  COMSPEC                the command shell of Shell to DOS; when unset,\n"
    "                         SHELL, else /bin/sh; /bin/sh when it is pelmorix\n"
    "  PELMORIX_LOG=FILE      a line in FILE (with syslog, the system log) for\n"
    "                         every program started or given up, saying who,\n"
    "                         how it ended or why it did not run\n"
    "  PELMORIX_DOS_RUNNER=COMMAND\n"
    "                         runs DOS programs the system cannot execute, as\n"
    "                         COMMAND PROGRAM PARAMETERS; split into words, never\n"
    "                         given to a shell\n"
    "\n"
    "Terminal: PELMORIX_CHARSET=cp437|utf-8|ascii forces the character set (else\n"
    "chosen by TERM, CP437 for ansi, pcansi, syncterm, ansi-bbs and the like, and\n"
    "the locale); NO_COLOR=1 gives monochrome; ESCDELAY=ms is the Esc wait (50);\n"
    "PELMORIX_REP=off|on stops or forces the terminal's rep (off for emulators\n"
    "that lack it; unset, it is not used on the PC-console and ANSI-BBS types).\n"
    "\n"
    "Exit status: 0 after Quit; 1 after an invalid menu record; the DOS error\n"
    "code after a run-time error; 253, 254 or 255 when the shell cannot come back\n"
    "after a program; 255 after Ctrl-C; 128 + N after signal N (SIGTERM, SIGHUP);\n"
    "2 after an unknown option (a usage line on standard error), or when standard\n"
    "input or output is not a terminal, or the terminal type (TERM) is one it\n"
    "cannot drive.\n"
    "\n"
    "See pelmorix(1).\n"};

}  // namespace pelmorix
