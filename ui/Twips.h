#pragma once

#include <QRect>

// Places and sizes of the window design are in twips: 15 twips are one pixel at 96 dpi.
constexpr int TWIPS_PER_PIXEL = 15;

constexpr QRect FromTwips(int left, int top, int width, int height)
{
    return QRect(left / TWIPS_PER_PIXEL, top / TWIPS_PER_PIXEL, width / TWIPS_PER_PIXEL,
                 height / TWIPS_PER_PIXEL);
}
