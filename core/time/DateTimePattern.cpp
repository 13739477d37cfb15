/*
 * Compiles a QLocale date or time pattern into a token list once, then formats by walking the
 * tokens into a fixed stack buffer. The constructor runs compile, which clears compiled_ on any
 * letter run it cannot handle. When compiled_ is false, both appendTo overloads hand the whole
 * pattern to QLocale. They do the same when they meet a token of the other kind, such as a time
 * field in a date pattern.
 */
#include "core/time/DateTimePattern.h"

DateTimePattern::DateTimePattern(QString pattern, QLocale locale)
    : pattern_(std::move(pattern)), locale_(std::move(locale))
{
    compile();
}

void DateTimePattern::compile()
{
    // The choice is made once for the whole pattern: an a or A anywhere, quoted text included,
    // turns every h run into a 12-hour field.
    const bool twelveHour = pattern_.contains(u"ap", Qt::CaseInsensitive)
                            || pattern_.contains(u'a', Qt::CaseInsensitive);
    qsizetype i = 0;
    const qsizetype n = pattern_.size();
    // Adjacent literals merge into one token, so "dd'/'-MM" yields Day, Literal "/-", Month.
    const auto addLiteral = [this](const QString& text) {
        if (!tokens_.empty() && tokens_.back().kind == Kind::Literal)
            tokens_.back().literal += text;
        else
            tokens_.push_back({Kind::Literal, 0, text});
    };
    while (i < n) {
        const QChar c = pattern_[i];
        // Inside quotes a doubled quote gives one quote, as in 'o''clock' → o'clock. A bare ''
        // gives a single quote. An unclosed quote takes the rest of the pattern, and i = end + 1
        // then ends the loop.
        if (c == u'\'') {
            qsizetype end = i + 1;
            QString text;
            while (end < n) {
                if (pattern_[end] == u'\'') {
                    if (end + 1 < n && pattern_[end + 1] == u'\'') {
                        text += u'\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                text += pattern_[end++];
            }
            addLiteral(end == i + 1 && end < n ? QStringLiteral("'") : text);
            i = end + 1;
            continue;
        }
        // run counts repeats of the character, so "yyyy" gives run 4 and "M" gives run 1.
        qsizetype run = 1;
        while (i + run < n && pattern_[i + run] == c)
            ++run;
        // A run longer than maxWidth, such as "ddd" or "MMMM" for names, disables the fast path so
        // that QLocale formats the pattern.
        const auto field = [&](Kind kind, int maxWidth) {
            if (run > maxWidth) {
                compiled_ = false;
                return;
            }
            tokens_.push_back({kind, static_cast<int>(run), {}});
        };
        switch (c.unicode()) {
        case u'd': field(Kind::Day, 2); break;
        case u'M': field(Kind::Month, 2); break;
        case u'y':
            // Only yy and yyyy are handled. Any other run is still pushed, but the cleared flag
            // means the tokens are never used.
            if (run != 2 && run != 4)
                compiled_ = false;
            tokens_.push_back({Kind::Year, static_cast<int>(run), {}});
            break;
        case u'H': field(Kind::Hour24, 2); break;
        case u'h': field(twelveHour ? Kind::Hour12 : Kind::Hour24, 2); break;
        case u'm': field(Kind::Minute, 2); break;
        case u's': field(Kind::Second, 2); break;
        case u'z': field(Kind::Millisecond, 3); break;
        case u'A':
        case u'a': {
            // A or AP gives upper case (width 2) and a or ap gives lower case (width 1). This
            // consumes one or two characters whatever the run.
            const bool pair = i + 1 < n && pattern_[i + 1].toLower() == u'p';
            tokens_.push_back({Kind::AmPm, c == u'A' ? 2 : 1, {}});
            i += pair ? 2 : 1;
            continue;
        }
        default:
            // An unknown letter forces the QLocale fallback; any other character becomes literal
            // text.
            if (c.isLetter())
                compiled_ = false;
            else
                addLiteral(QString(run, c));
        }
        i += run;
    }
}

namespace {

// Collects a formatted date or time without allocating; one append at the end.
class TextBuffer {
public:
    void add(QChar c)
    {
        // Characters past Capacity are dropped, so text longer than 64 characters is cut off.
        if (size_ < Capacity)
            chars_[size_++] = c;
    }
    void add(QStringView text)
    {
        for (const QChar c : text)
            add(c);
    }
    // Writes the digits in reverse order, left-pads with zeros to width, then emits them in
    // forward order. For example, 7 at width 2 gives "07". Width never truncates, so 123 at width
    // 1 stays "123".
    void addNumber(int value, int width)
    {
        char16_t digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value > 0 && count < 10);
        for (int pad = count; pad < width; ++pad)
            add(u'0');
        while (count > 0)
            add(QChar(digits[--count]));
    }
    void appendTo(QString& out) const { out.append(chars_, size_); }

private:
    static constexpr int Capacity = 64;
    QChar chars_[Capacity];
    int size_ = 0;
};

} // namespace

void DateTimePattern::appendTo(QString& out, QDate date) const
{
    if (!compiled_) {
        out += locale_.toString(date, pattern_);
        return;
    }
    TextBuffer text;
    for (const Token& token : tokens_) {
        switch (token.kind) {
        case Kind::Literal: text.add(token.literal); break;
        case Kind::Day: text.addNumber(date.day(), token.width); break;
        case Kind::Month: text.addNumber(date.month(), token.width); break;
        case Kind::Year:
            // For yy the year is taken modulo 100, so 2024 gives 24 and 2005 gives 5, padded to
            // "05".
            text.addNumber(token.width == 2 ? date.year() % 100 : date.year(), token.width);
            break;
        default: // a time field in a date pattern
            out += locale_.toString(date, pattern_);
            return;
        }
    }
    text.appendTo(out);
}

void DateTimePattern::appendTo(QString& out, QTime time) const
{
    if (!compiled_) {
        out += locale_.toString(time, pattern_);
        return;
    }
    TextBuffer text;
    for (const Token& token : tokens_) {
        switch (token.kind) {
        case Kind::Literal: text.add(token.literal); break;
        case Kind::Hour24: text.addNumber(time.hour(), token.width); break;
        case Kind::Hour12: {
            // Twelve-hour clock: hour 0 shows as 12, and 13 shows as 1.
            const int hour = time.hour() % 12;
            text.addNumber(hour == 0 ? 12 : hour, token.width);
            break;
        }
        case Kind::Minute: text.addNumber(time.minute(), token.width); break;
        case Kind::Second: text.addNumber(time.second(), token.width); break;
        case Kind::Millisecond: text.addNumber(time.msec(), token.width); break;
        case Kind::AmPm: {
            const QString marker = time.hour() < 12 ? locale_.amText() : locale_.pmText();
            text.add(token.width == 2 ? marker.toUpper() : marker.toLower());
            break;
        }
        default: // a date field in a time pattern
            out += locale_.toString(time, pattern_);
            return;
        }
    }
    text.appendTo(out);
}
