// PCX pictures (320x200, 256 colours) decoded into a page, and the one palette
// that the pictures share.
#pragma once

#include <cstdint>
#include <string_view>

// 256 entries of red, green, blue, 8 bits each as PCX files store them.
extern uint8_t palette[768];

// Sends all 256 entries to the screen's colour table (6 bits a component).
void SetDacPalette();

// Decodes the picture into the page, adding firstColour to every pixel (mod
// 256), loads `colourCount` entries of the file's palette (its last 768 bytes)
// into palette entries firstColour onwards and sends the palette to the screen.
// The game passes counts up to 255; the editor loads the whole palette with
// first colour 0 and count 256.
// All or nothing: the 64000 pixels must decode from the bytes between the
// 128-byte header and the palette's marker (the file's 769th byte from the
// end); what follows the 64000th pixel up to the marker is ignored. A file cut
// short (whose pixels would run into its last 769 bytes), missing or unreadable
// leaves the page and the palette as they were and writes one line on stderr
// naming the file.
void LoadPcx(std::string_view fileName, int16_t page, uint8_t firstColour, uint16_t colourCount);
