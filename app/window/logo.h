#pragma once

#include <QPixmap>

namespace creavelt {

// The program's logo for the bottom panel, drawn here so the program ships no picture file.
QPixmap drawLogo(int width = 145, int height = 30);

// The settings button's picture: a small gear.
QPixmap drawSettingsIcon(int size);

}  // namespace creavelt
