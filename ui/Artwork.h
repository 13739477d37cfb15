#pragma once

#include <QIcon>
#include <QPixmap>

// The sizes in pixels the program's icon is drawn in (and installed in).
inline constexpr int APP_ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

// The program's own pictures, drawn at run time: a small satellite with two solar
// panels and an antenna against a dark-blue sky.
QIcon AppIcon();

// The about box picture, 195 x 179 pixels, with stars and the rim of the Earth.
QPixmap AboutPicture();
