/*
 * Derives machine names from field captions; FieldColumns builds them all once, on its first call,
 * and returns the same array afterwards.
 */
#include "core/FieldColumns.h"

QString FieldColumnName(const QString& caption)
{
    QString name;
    bool gap = false;
    for (const QChar c : caption.toLower()) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        // An underscore goes only before a kept character that follows a gap, so " Temp (C) "
        // gives "temp_c".
        if (kept && gap && !name.isEmpty())
            name += u'_';
        if (kept)
            name += c;
        gap = !kept;
    }
    if (!name.isEmpty() && name.front().isDigit())
        name.prepend(QStringLiteral("f_"));
    return name;
}

const std::array<QString, FIELD_COUNT>& FieldColumns()
{
    static const std::array<QString, FIELD_COUNT> columns = [] {
        std::array<QString, FIELD_COUNT> made;
        for (int k = 0; k < FIELD_COUNT; ++k)
            made[k] = FieldColumnName(FieldCaption(k));
        return made;
    }();
    return columns;
}
