#pragma once

#include <string>

// The world map tells the user of a damaged data file or a scene it could
// not build through the program's message boxes, which belong to the window
// side: the program installs them. Without them the text goes to the debug
// output.
using WorldMapMessageBox = void (*)(const std::string& text, const char* caption, unsigned style);

// Installs `show` (null: the debug output) and returns the one it replaces.
WorldMapMessageBox vSetWorldMapMessageBox(WorldMapMessageBox show);
void vWorldMapMessage(const std::string& text, const char* caption, unsigned style);
