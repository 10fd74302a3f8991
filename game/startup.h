// Start-up: mouse, screen, angle table, title and intro, sprite sheet, the
// prompts and settings, the level of a code, the background pictures.
#pragma once

void StartUp();
