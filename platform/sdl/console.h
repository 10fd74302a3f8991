// Where the programs' words are read. On Linux a terminal, or nothing; on
// Windows, whose windowed programs have no console, the console of the
// program that started this one (cmd.exe, PowerShell) or, when none did, a
// message box at the end for what would otherwise go unread.
#pragma once

// At the start, before anything is written.
void OpenConsole();

// At the end of a run with its exit code: shows in a message box what
// nobody could read: the lines on stderr of a failed run, the lines on
// stdout of a run that opened no window (--help, --version). With
// ZELVANOR_MESSAGE_BOX_FILE set, the box is written to that file instead, and
// stdout and stderr are taken as unread: a test's way of seeing it.
void TellUnreadWords(int code);
