#pragma once

#include <QImage>
#include <QSet>

// How many colours a picture holds, every `stride`-th pixel each way counted: a painted
// window holds many, a blank one a few.
inline int distinctColours(const QImage& image, int stride = 2)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += stride) {
        for (int x = 0; x < image.width(); x += stride)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}
