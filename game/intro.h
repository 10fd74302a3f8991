// The intro: thirteen pictures from the directory "film".
#pragma once

void PlayIntro();
