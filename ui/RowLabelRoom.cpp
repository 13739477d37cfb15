/*
 * Measures the depth of row labels from cached per-character advances and drops that cache
 * whenever the font changes.
 */
#include "ui/RowLabelRoom.h"

#include <algorithm>

#include "ui/ChartPainting.h"

qreal RowLabelRoom::Depth(const QFont& font, const QStringList& labels)
{
    // Advances measured in another font would be wrong, so a new font clears all of them.
    if (font != font_) {
        font_ = font;
        metrics_ = QFontMetricsF(font);
        advances_.clear();
    }
    qreal longest = 0;
    for (const QString& label : labels)
        longest = std::max(longest, length(label));
    // An empty list, or one of empty labels, gives just ROW_LABEL_OFFSET.
    return ROW_LABEL_OFFSET + longest;
}

qreal RowLabelRoom::length(const QString& label)
{
    if (label.isEmpty())
        return 0;
    qreal sum = 0;
    for (const QChar c : label)
        sum += advance(c);
    // The first glyph's ink may start before the text does.
    return sum - std::min<qreal>(metrics_.leftBearing(label.front()), 0);
}

qreal RowLabelRoom::advance(QChar c)
{
    const auto known = advances_.constFind(c.unicode());
    if (known != advances_.cend())
        return *known;
    return *advances_.insert(c.unicode(), metrics_.horizontalAdvance(c));
}
