#pragma once

#include "platform/program/standard_options.h"

namespace pelmorix {

// What scriblet --help and --version answer; the version comes from the build.
inline constexpr ProgramInfo kNotepadProgram{
    "scriblet", SCRIBLET_VERSION,
    "Usage: scriblet [-h | --help] [-V | --version]\n"
    "\n"
    "The notepad of the pelmorix menu shell: up to ten notes, each with a date,\n"
    "a time, a topic and a line of text, kept in pelmorix.msg in the current\n"
    "directory. The shell starts it from its System menu; started on its own it\n"
    "refuses to run. It takes no other arguments and needs a terminal on\n"
    "standard input and output.\n"
    "\n"
    "Keys: arrows, Tab, Shift-Tab, Home, End, PgUp and PgDn move the highlight;\n"
    "Enter chooses; in the menu the space bar chooses Read; F1 shows help;\n"
    "Ctrl-C ends the notepad.\n"
    "\n"
    "Environment:\n"
    "  PELMORIX_SHELL   set by the shell for its children: the notepad runs\n"
    "                   while that shell is alive, or beside the swap file\n"
    "                   SWAP.$$$\n"
    "  PELMORIX_DRIVES=D=/dir;E=/dir\n"
    "                   drive letters besides C:, which is the root /\n"
    "\n"
    "Terminal: PELMORIX_CHARSET=cp437|utf-8|ascii forces the character set (else\n"
    "chosen by TERM, CP437 for ansi, pcansi, syncterm, ansi-bbs and the like, and\n"
    "the locale); NO_COLOR=1 gives monochrome; ESCDELAY=ms is the Esc wait (50);\n"
    "PELMORIX_REP=off|on stops or forces the terminal's rep (off for emulators\n"
    "that lack it; unset, it is not used on the PC-console and ANSI-BBS types).\n"
    "\n"
    "Exit status: 1 after Quit; 0 when it refuses to run; the DOS error code\n"
    "after a run-time error; 255 after Ctrl-C; 128 + N after signal N (SIGTERM,\n"
    "SIGHUP); 2 after an unknown option (a usage line on standard error), or\n"
    "when standard input or output is not a terminal, or the terminal type\n"
    "(TERM) is one it cannot drive.\n"
    "\n"
    "See scriblet(1).\n"};

}  // namespace pelmorix
