// The few JSON texts the hall writes: strings escaped whatever bytes they
// hold, and the game's names (DOS bytes) as UTF-8 text.
#pragma once

#include <cstdio>
#include <string>

// The game's name bytes as text: each byte above ASCII read as Latin-1, so
// any name is valid UTF-8, which both databases' text columns take.
inline std::string NameText(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            text += char(c);
        } else {
            text += char(0xc0 | (c >> 6));
            text += char(0x80 | (c & 0x3f));
        }
    }
    return text;
}

// The length of the well-formed UTF-8 sequence at text[at] (2 to 4), or 0.
inline size_t Utf8Length(const std::string& text, size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    const size_t length = c >= 0xc2 && c <= 0xdf   ? 2
                          : c >= 0xe0 && c <= 0xef ? 3
                          : c >= 0xf0 && c <= 0xf4 ? 4
                                                   : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return 0;
    return length;
}

// A JSON string, quotes included. UTF-8 passes; a byte that is not part of
// it is written as the Latin-1 character, so the result is always valid.
// <, > and & are escaped too, so the text can stand inside a page's script.
inline std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x80 && Utf8Length(text, i) > 0) {
            const size_t length = Utf8Length(text, i);
            out += text.substr(i, length);
            i += length - 1;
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
