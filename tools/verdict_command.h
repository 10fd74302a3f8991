// The checker's verdict for the level editor: `zelvanor-levels verdict RECORD`
// plays the level the editor holds and answers in lines it reads back.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// RECORD is the level's 358 bytes in hexadecimal (716 digits). The answer, one
// item a line: "runs N", "cleared N", "median S" (game seconds, "-" when no
// run cleared it), "limit S", "unhit N", "outcome WORD CAUSE N" (the verdict
// in words a program reads: ok, nothing, uncleared, circles, hard or tight;
// the cause -, unhit, circles, timeup or trapped with its count), "verdict
// TEXT" (the checker's own words), then "cell C R" for each brick no run
// touched or that a circling ball meets. Returns 0, or 2 with
// one line on `err` when the record is not a level's.
int VerdictCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
