#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn at run time: a small satellite with two solar
// panels and an antenna against a dark-blue sky.
QIcon AppIcon();

// The about box picture, 195 x 179 pixels, with stars and the rim of the Earth.
QPixmap AboutPicture();
