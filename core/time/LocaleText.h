#pragma once

#include <optional>

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>

#include "core/time/DateTimePattern.h"

// Everything that turns numbers and times into text the way the user's settings say:
// the decimal separator, the time separator and the general date text (short date with
// a four-digit year, a blank, the long time without a time-zone name).
class LocaleText {
public:
    LocaleText(QChar decimalSeparator, const QString& shortDateFormat, const QString& longTimeFormat,
               const QLocale& names = QLocale::c());

    static LocaleText FromLocale(const QLocale& locale);
    static LocaleText System();

    QChar DecimalSeparator() const { return decimalSeparator_; }
    const QString& TimeSeparator() const { return timeSeparator_; }
    const QString& ShortDateFormat() const { return date_.pattern(); }
    const QString& LongTimeFormat() const { return time_.pattern(); }

    // Exactly midnight gives the date alone.
    QString GeneralDateText(const QDateTime& dateTime) const;
    // Up to 15 significant digits, no trailing zeros.
    QString NumberText(double value) const;
    // Two decimals, halves rounded away from zero as the decimal text reads.
    QString FixedTwoDecimals(double value) const;
    // Reads a number written with this decimal separator; empty or malformed text gives none.
    std::optional<double> ParseNumber(QStringView text) const;

private:
    QChar decimalSeparator_;
    QString timeSeparator_;
    DateTimePattern date_;
    DateTimePattern time_;
    // The last day formatted: decoding runs of frames from one pass formats the same date.
    mutable qint64 cachedDay_ = -1;
    mutable QString cachedDayText_;
};
