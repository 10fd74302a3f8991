// Starting the next level: its file, its bricks to destroy, its title screen and background.
#pragma once

void LoadNextLevel();
