/*
 * Converts between day counts from 1970-01-01 and proleptic Gregorian dates, and formats UTC
 * milliseconds as date text. The conversions work in 400-year eras of 146097 days, with years
 * counted from March so that the leap day falls at a year's end.
 */
#include "core/time/CivilTime.h"

namespace {

struct Civil {
    qint64 year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(qint64 z)
{
    // 719468 days lie between 0000-03-01 and 1970-01-01, so z becomes a day count from the start
    // of era 0.
    z += 719468;
    // Floor division keeps the era right for negative day counts.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp numbers the months from March: 0 is March and 11 is February.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next civil year: z = 0 gives mp 10, which is January of
    // 1970.
    return {static_cast<qint64>(yoe) + era * 400 + (m <= 2), m, d};
}

char* putDigits(char* out, qint64 value, int count)
{
    // The digits are filled from the right with zero padding: 7 with a count of 2 gives "07".
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return out + count;
}

} // namespace

qint64 DaysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // January and February are counted in the previous March-based year, the inverse of
    // civilFromDays.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

bool IsCivilDate(qint64 year, unsigned month, unsigned day)
{
    static constexpr unsigned MONTH_DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month >= 1 && month <= 12 && day >= 1 && day <= MONTH_DAYS[month - 1] + (month == 2 && leap);
}

QByteArray CivilUtcText(qint64 utcMs, char between, bool shortWhole)
{
    // Floor division: -1 ms gives day -1 and an ofDay of 86399999, which is 1969-12-31
    // 23:59:59.999.
    const qint64 days = utcMs >= 0 ? utcMs / 86400000 : (utcMs - 86399999) / 86400000;
    const qint64 ofDay = utcMs - days * 86400000;
    const Civil date = civilFromDays(days);
    // With shortWhole set, the milliseconds are left out only when they are zero, giving 19
    // characters instead of 23.
    const bool withMs = !shortWhole || ofDay % 1000 != 0;
    QByteArray text(withMs ? 23 : 19, Qt::Uninitialized);
    char* out = putDigits(text.data(), date.year, 4);
    *out++ = '-';
    out = putDigits(out, date.month, 2);
    *out++ = '-';
    out = putDigits(out, date.day, 2);
    *out++ = between;
    out = putDigits(out, ofDay / 3600000, 2);
    *out++ = ':';
    out = putDigits(out, ofDay / 60000 % 60, 2);
    *out++ = ':';
    out = putDigits(out, ofDay / 1000 % 60, 2);
    if (withMs) {
        *out++ = '.';
        putDigits(out, ofDay % 1000, 3);
    }
    return text;
}
