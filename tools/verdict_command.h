// The checker's verdict for the level editor: `zelvanor-levels verdict RECORD`
// plays the level the editor holds and answers in lines it reads back.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// RECORD is the level's 358 bytes in hexadecimal (716 digits). The answer, one
// item a line: "runs N", "cleared N", "median S" (game seconds, "-" when no
// run cleared it), "limit S", "unhit N", "verdict TEXT" (the checker's own
// words), then "cell C R" for each brick no run touched. Returns 0, or 2 with
// one line on `err` when the record is not a level's.
int VerdictCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
