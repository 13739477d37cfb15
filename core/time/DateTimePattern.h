#pragma once

#include <vector>

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

// A date or time format of QLocale's pattern language, compiled once so that the
// common numeric patterns format without the general formatter. Patterns with
// month or day names fall back to QLocale.
class DateTimePattern {
public:
    DateTimePattern(QString pattern, QLocale locale);

    const QString& pattern() const { return pattern_; }
    void appendTo(QString& out, QDate date) const;
    void appendTo(QString& out, QTime time) const;

private:
    enum class Kind { Literal, Day, Month, Year, Hour24, Hour12, Minute, Second, Millisecond, AmPm };
    struct Token {
        Kind kind;
        int width;          // digits, or AM/PM letter case (2 = upper, 1 = lower)
        QString literal;
    };

    void compile();

    QString pattern_;
    QLocale locale_;
    std::vector<Token> tokens_;
    bool compiled_ = true;
};
