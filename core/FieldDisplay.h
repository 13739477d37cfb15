#pragma once

#include <optional>

#include <QString>
#include <QStringView>

class LocaleText;

// What the window shows for a stored value text of a field: a measurement with exactly
// two decimals, any other field the word for its number. None when the text is no number
// or the number has no word.
std::optional<QString> FieldDisplayText(int field, QStringView valueText, const LocaleText& locale);
