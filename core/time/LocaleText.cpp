/*
 * Builds LocaleText from a QLocale's decimal point and its short-date and long-time formats. The
 * formats are normalised to four-digit years with no time-zone field. Dates go through two
 * compiled DateTimePatterns. GeneralDateText keeps the last day's text in mutable members, so even
 * const calls change state.
 */
#include "core/time/LocaleText.h"

#include <cmath>

#include <QRegularExpression>

namespace {

QString withFourDigitYear(QString format)
{
    // The lookarounds match exactly two y, so "dd.MM.yy" becomes "dd.MM.yyyy" and "yyyy" is left
    // alone.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(shortYear, QStringLiteral("yyyy"));
}

QString withoutTimeZone(QString format)
{
    // Removes a standalone t run together with its blanks, so "h:mm:ss t" becomes "h:mm:ss". A t
    // touching a letter or quote is kept.
    static const QRegularExpression zone(QStringLiteral("\\s*(?<![A-Za-z'])t+(?![A-Za-z'])\\s*"));
    return format.replace(zone, QStringLiteral(" ")).trimmed();
}

QString separatorAfterHour(const QString& timeFormat)
{
    // Captures the first text between the hour run and the minutes: "H.mm" gives "."; no match
    // gives ":".
    static const QRegularExpression afterHour(QStringLiteral("[hH]+([^hHmsaApPt' ]+)m"));
    const QRegularExpressionMatch match = afterHour.match(timeFormat);
    return match.hasMatch() ? match.captured(1) : QStringLiteral(":");
}

} // namespace

LocaleText::LocaleText(QChar decimalSeparator, const QString& shortDateFormat,
                       const QString& longTimeFormat, const QLocale& names)
    : decimalSeparator_(decimalSeparator),
      timeSeparator_(separatorAfterHour(longTimeFormat)),
      date_(withFourDigitYear(shortDateFormat), names),
      time_(withoutTimeZone(longTimeFormat), names)
{
}

LocaleText LocaleText::FromLocale(const QLocale& locale)
{
    // The C locale gets fixed ISO-style formats instead of its own.
    if (locale.language() == QLocale::C)
        return LocaleText(u'.', QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const QString decimal = locale.decimalPoint();
    return LocaleText(decimal.isEmpty() ? u'.' : decimal.front(),
                      locale.dateFormat(QLocale::ShortFormat),
                      locale.timeFormat(QLocale::LongFormat), locale);
}

LocaleText LocaleText::System()
{
    return FromLocale(QLocale::system());
}

QString LocaleText::GeneralDateText(const QDateTime& dateTime) const
{
    const QDate date = dateTime.date();
    // The date text is cached by Julian day, which starts at -1 so the first call always formats.
    if (date.toJulianDay() != cachedDay_) {
        cachedDay_ = date.toJulianDay();
        cachedDayText_.clear();
        date_.appendTo(cachedDayText_, date);
    }
    const QTime time = dateTime.time();
    if (time == QTime(0, 0))
        return cachedDayText_;
    QString text;
    text.reserve(cachedDayText_.size() + 16);
    text += cachedDayText_;
    text += u' ';
    time_.appendTo(text, time);
    return text;
}

QString LocaleText::NumberText(double value) const
{
    // 'g' with 15 digits hides binary noise: 0.1 + 0.2 prints "0.3".
    QString text = QString::number(value, 'g', 15);
    if (decimalSeparator_ != u'.')
        text.replace(u'.', decimalSeparator_);
    return text;
}

QString LocaleText::FixedTwoDecimals(double value) const
{
    // Round the 15-digit decimal reading, not the binary value: 1.005 becomes 1.01.
    const double hundredths = QString::number(value * 100, 'g', 15).toDouble();
    // Adding 0.0 and testing for zero turn a negative zero into 0, so -0.001 gives "0.00" and not
    // "-0.00".
    const double rounded = std::round(hundredths) / 100 + 0.0;
    QString text = QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
    if (decimalSeparator_ != u'.')
        text.replace(u'.', decimalSeparator_);
    return text;
}

std::optional<double> LocaleText::ParseNumber(QStringView text) const
{
    QString plain = text.trimmed().toString();
    if (plain.isEmpty())
        return std::nullopt;
    if (decimalSeparator_ != u'.') {
        // With a non-dot separator any dot is rejected: under a comma, "1.5" gives none and "1,5"
        // gives 1.5.
        if (plain.contains(u'.'))
            return std::nullopt;
        plain.replace(decimalSeparator_, u'.');
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}
