/*
 * Formats a stored field value for display, with two decimals or a word, as the field's table
 * entry decides.
 */
#include "core/FieldDisplay.h"

#include "core/FieldTable.h"
#include "core/time/LocaleText.h"

std::optional<QString> FieldDisplayText(int field, QStringView valueText, const LocaleText& locale)
{
    const std::optional<double> value = locale.ParseNumber(valueText);
    if (!value)
        return std::nullopt;
    const FieldDef& def = FieldTable.at(field);
    if (def.words.empty())
        return locale.FixedTwoDecimals(*value);
    for (std::size_t i = 0; i < def.words.size(); ++i) {
        // Only an exact whole index picks a word: 1 gives words[1], while 1.5, or a number past
        // the last word, gives none.
        if (*value == static_cast<double>(i))
            return QString::fromLatin1(def.words[i].data(), static_cast<qsizetype>(def.words[i].size()));
    }
    return std::nullopt;
}
