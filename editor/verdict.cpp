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

// The checker's verdict in the editor's words, short enough for the strip
// after "VERDICT : ". Empty for an outcome this editor does not know.
std::string VerdictWords(const std::string& outcome, const std::string& cause,
                         const std::string& count) {
    std::string because;
    if (cause == "unhit") because = count + " BRIQUES JAMAIS TOUCHEES";
    // No run: the checker's ghost balls found the loop.
    if (cause == "circles")
        because = count == "0" ? "BALLE EN BOUCLE" : "BALLE EN BOUCLE (" + count + " PARTIES)";
    if (cause == "timeup") because = "TIME UP " + count + " FOIS";
    if (cause == "trapped") because = "BALLE COINCEE (" + count + " PARTIES)";
    if (outcome == "ok") return "JOUABLE";
    if (outcome == "nothing") return "RIEN A CASSER";
    if (outcome == "uncleared") return because.empty() ? "IMPOSSIBLE" : "IMPOSSIBLE : " + because;
    if (outcome == "circles") return because;
    if (outcome == "hard") return "DIFFICILE";
    if (outcome == "tight") return "TEMPS JUSTE";
    return "";
}

}  // namespace

void StartVerdict() {
    if (editor.checking) return;  // one at a time; the answer still comes
    const std::vector<std::string> arguments{"verdict", HexRecord()};
    // By its name alone: the platform finds it, and a recording keeps no path.
    const bool started = StartHelper("zelvanor-levels", arguments);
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
            std::string english;  // the checker's own words, for its users on a terminal
            std::getline(lines, english);
        } else if (word == "outcome") {
            std::string outcome, cause, count;
            lines >> outcome >> cause >> count;
            verdict = VerdictWords(outcome, cause, count);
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
    editor.verdict = "VERDICT : " + verdict;
    return true;
}
