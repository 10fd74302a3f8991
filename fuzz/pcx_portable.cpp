// The picture loader once more, built without SSE2: the portable path, under
// other names, so one fuzz target can run both paths on the same bytes.
// Everything the loader includes comes first, with the compiler's own settings;
// only the loader itself is then compiled as on a machine without SSE2.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "display/pages.h"
#include "platform/host_calls.h"
#include "platform/platform.h"

#undef __SSE2__
#define LoadPcx LoadPcxPortable
#define SetDacPalette SetDacPalettePortable
#define palette portablePalette
#include "display/pcx.cpp"
