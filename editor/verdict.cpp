// F6 in the editor: the level checker plays the level as it stands in another
// program (zelvanor-levels verdict), and its answer reaches the strip and
// frames the cells it names, while the designer goes on editing.
#include <algorithm>
#include <sstream>
#include <string>

#include "editor/editor.h"
#include "platform/platform.h"

namespace {

std::string HexRecord() {
    uint8_t bytes[LevelRecordSize];
    LevelToBytes(editor.level, bytes);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = UpCase(c);
    return text;
}

}  // namespace

void StartVerdict() {
    if (editor.checking) return;  // one at a time; the answer still comes
    const std::vector<std::string> arguments{"verdict", HexRecord()};
    bool started = StartHelper("zelvanor-levels", arguments);
#ifdef ZELVANOR_LEVELS_TOOL
    // A build tree keeps the level tool in a directory of its own.
    if (!started) started = StartHelper(ZELVANOR_LEVELS_TOOL, arguments);
#endif
    editor.verdict = started ? "LE VERIFICATEUR JOUE LE NIVEAU..."
                             : "PAS DE VERIFICATEUR ICI (ZELVANOR LEVELS).";
    editor.checking = started;
    editor.helpShown = false;
    DrawStrip();
}

void PollVerdict() {
    if (!editor.checking) return;
    std::string answer;
    if (!HelperEnded(answer)) return;
    editor.checking = false;
    if (!ReadVerdict(answer)) editor.verdict = "LE VERIFICATEUR N A PAS REPONDU.";
    editor.helpShown = false;
    DrawField();
    DrawStrip();
}

bool ReadVerdict(const std::string& answer) {
    std::istringstream lines(answer);
    std::string word, runs, cleared, median, limit, unhit, verdict;
    bool marked[FieldColumns][FieldRows] = {};
    while (lines >> word) {
        if (word == "verdict") {
            std::getline(lines, verdict);
            if (!verdict.empty() && verdict[0] == ' ') verdict.erase(0, 1);
        } else if (word == "cell") {
            int column = -1, row = -1;
            lines >> column >> row;
            if (column >= 0 && column < FieldColumns && row >= 1 && row <= FieldRows)
                marked[column][row - 1] = true;
        } else {
            std::string value;
            lines >> value;
            if (word == "runs") runs = value;
            if (word == "cleared") cleared = value;
            if (word == "median") median = value;
            if (word == "limit") limit = value;
            if (word == "unhit") unhit = value;
        }
    }
    if (runs.empty() || cleared.empty() || verdict.empty()) return false;
    std::copy(&marked[0][0], &marked[0][0] + sizeof marked, &editor.marked[0][0]);
    editor.note = "RESOLU " + cleared + "/" + runs + " MEDIANE " + median + " S LIMITE " + limit +
                  " S INTOUCHEES " + unhit;
    editor.verdict = "VERDICT : " + Upper(verdict);
    return true;
}
