/*
 * Builds the window's two fonts by family name, with a style hint so Qt picks a font of the same
 * kind where that family is missing.
 */
#include "ui/WindowLook.h"

namespace WindowLook {

QFont SansFont(qreal pointSize, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont MonospaceFont(qreal pointSize)
{
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace WindowLook
