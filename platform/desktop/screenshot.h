// Screenshots: page 0 through the colour table as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/png.h"

// A 320x200 picture of palette indices and its 256 colours (8 bits a
// component, red green blue) as the bytes of an RGB PNG. The picture data is
// stored uncompressed (zlib stored blocks): small code, a 190 KB file.
std::vector<uint8_t> EncodePng(const uint8_t* page, const uint8_t rgb[768]);

// Writes the picture as the first free zelvanor-NNN.png (000 to 999) of the
// current directory; returns its name, or empty when none was free or the
// file could not be written (`error` then says why).
std::string WriteScreenshot(const uint8_t* page, const uint8_t rgb[768], std::string& error);
