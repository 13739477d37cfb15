#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>

// The depth below the plot that the row axis needs for its labels. Measuring a whole text
// is slow, and a chart has up to a thousand labels of a few different characters, such as
// the digits of times of day: a label is measured by its characters, each measured once.
// Kerning, which seldom widens a text, is left out.
class RowLabelRoom {
public:
    qreal Depth(const QFont& font, const QStringList& labels);

private:
    // Along the baseline, from the start of the label's ink to the end of its advance.
    qreal length(const QString& label);
    qreal advance(QChar c);

    QFont font_;
    QFontMetricsF metrics_{font_};
    QHash<char16_t, qreal> advances_;
};
