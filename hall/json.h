// The few JSON texts the hall writes: strings escaped whatever bytes they hold.
#pragma once

#include <cstdio>
#include <string>

// A JSON string, quotes included. Bytes beyond ASCII are taken as Latin-1
// (the game's names are DOS bytes), so the text is always valid UTF-8.
inline std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f || c == '<' || c == '>' || c == '&') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}
