#pragma once

#include <QPixmap>

namespace creavelt {

// The program's logo for the bottom panel, drawn here so the program ships no picture file.
QPixmap drawLogo(int width = 145, int height = 30);

}  // namespace creavelt
