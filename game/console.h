// The pause and its blind code console.
#pragma once

void PauseConsole();
