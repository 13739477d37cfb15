/*
 * Reads, writes and creates the limits file: [field] sections of key=value lines. ParseLimits
 * splits the text into lines, follows the current section's field and applies each key through
 * setKey, noting a problem for each refused line while keeping everything it could read.
 * LimitsTextWith rewrites an existing text with new limits: it keeps comments, unknown sections,
 * line ends and a byte order mark, changes key lines in place, adds missing keys after a section's
 * last key and adds new sections at the end. DefaultLimitsText and MakeLimitsFileIfMissing give a
 * starting file.
 */
#include "limits/LimitsFile.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include "core/BeaconFormat.h"
#include "core/FieldColumns.h"

namespace {

// The order matters: numberOf maps indexes 0 to 3 onto the limits, inOrder walks it, and
// keyLinesOf writes keys in it.
const QStringList NUMBER_KEYS{QStringLiteral("red_low"), QStringLiteral("yellow_low"), QStringLiteral("yellow_high"),
                              QStringLiteral("red_high")};

// A line of the file without its end, which is kept apart so that it is written back as it was.
struct Line {
    QByteArray text;
    QByteArray end;
};

// For "a\r\nb" this gives {"a", "\r\n"} and {"b", ""}. A final newline makes no empty last line,
// and empty text gives no lines.
QList<Line> linesOf(const QByteArray& text)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype stop = text.indexOf('\n', start);
        const bool last = stop < 0;
        if (last)
            stop = text.size();
        qsizetype content = stop;
        // The guard keeps a line holding only "\r\n" from reading before its own start; it becomes
        // empty text with end "\r\n".
        if (content > start && text[content - 1] == '\r')
            --content;
        lines.append({text.mid(start, content - start), text.mid(content, (last ? stop : stop + 1) - content)});
        start = last ? stop : stop + 1;
    }
    return lines;
}

bool isComment(const QByteArray& trimmed)
{
    // Takes trimmed text, so a blank line counts as a comment too.
    return trimmed.isEmpty() || trimmed.startsWith('#') || trimmed.startsWith(';');
}

// "[name]": the name; none for any other line.
std::optional<QString> sectionOf(const QByteArray& trimmed)
{
    if (!trimmed.startsWith('[') || !trimmed.endsWith(']'))
        return std::nullopt;
    // Trims the name inside the brackets, so "[ battery_volt ]" gives "battery_volt".
    return QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2)).trimmed();
}

std::pair<QString, QString> keyValueOf(const QByteArray& trimmed)
{
    const qsizetype equals = trimmed.indexOf('=');
    // Callers pass only lines with '='. The split is at the first '=', so a value may hold more of
    // them. The key is lowercased and the value kept as written.
    return {QString::fromUtf8(trimmed.left(equals)).trimmed().toLower(), QString::fromUtf8(trimmed.mid(equals + 1)).trimmed()};
}

QStringList wordsOf(int field)
{
    QStringList words;
    // An empty list marks a numeric field.
    for (const std::string_view word : BeaconFormat::FIELDS[static_cast<std::size_t>(field)].words)
        words << QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
    return words;
}

std::optional<double>& numberOf(FieldLimits& limits, const QString& key)
{
    const qsizetype index = NUMBER_KEYS.indexOf(key);
    // Takes only NUMBER_KEYS: any other key's index lands on redHigh.
    return index == 0 ? limits.redLow : index == 1 ? limits.yellowLow : index == 2 ? limits.yellowHigh : limits.redHigh;
}

// Whether the numbers set stand in the order red_low, yellow_low, yellow_high, red_high.
bool inOrder(FieldLimits& limits)
{
    // Unset limits are skipped and equal ones pass; red_low 6.6 with red_high 5 fails even with
    // both yellows unset.
    std::optional<double> before;
    for (const QString& key : NUMBER_KEYS) {
        const std::optional<double>& value = numberOf(limits, key);
        if (value && before && *value < *before)
            return false;
        if (value)
            before = value;
    }
    return true;
}

// Sets `key` of a field's limits to `value`; why not where it cannot.
bool setKey(int field, FieldLimits& limits, const QString& key, const QString& value, QString& why)
{
    const QStringList words = wordsOf(field);
    if (NUMBER_KEYS.contains(key)) {
        if (!words.isEmpty()) {
            why = QStringLiteral("%1 is shown as words: it takes red= and yellow= lists of %2").arg(FieldCaption(field), words.join(u','));
            return false;
        }
        bool ok = false;
        // The C locale reads "6.6" the same everywhere and refuses "6,6"; infinities and NaN are
        // refused too.
        const double number = QLocale::c().toDouble(value, &ok);
        if (!ok || !std::isfinite(number)) {
            why = QStringLiteral("%1 is not a number: %2").arg(key, value);
            return false;
        }
        // Works on a copy, so a refused value leaves the limits as they were.
        FieldLimits changed = limits;
        numberOf(changed, key) = number;
        if (!inOrder(changed)) {
            why = QStringLiteral("%1=%2 is out of order: red_low <= yellow_low <= yellow_high <= red_high").arg(key, value);
            return false;
        }
        limits = changed;
        return true;
    }
    if (key == QLatin1String("red") || key == QLatin1String("yellow")) {
        if (words.isEmpty()) {
            why = QStringLiteral("%1 is a number: it takes red_low, yellow_low, yellow_high and red_high").arg(FieldCaption(field));
            return false;
        }
        QStringList listed;
        // Empty items are skipped and words uppercased, so "safe, recovery" gives SAFE,RECOVERY.
        // One unknown word refuses the whole list and keeps the old one, while an empty value
        // clears the list.
        for (const QString& word : value.split(u',', Qt::SkipEmptyParts)) {
            const QString upper = word.trimmed().toUpper();
            if (!words.contains(upper)) {
                why = QStringLiteral("%1 is none of %2's words (%3)").arg(word.trimmed(), FieldCaption(field), words.join(u','));
                return false;
            }
            listed << upper;
        }
        (key == QLatin1String("red") ? limits.redWords : limits.yellowWords) = listed;
        return true;
    }
    if (key == QLatin1String("persistence")) {
        bool ok = false;
        // Refuses 0, negatives and non-integers, since an alarm needs at least one record.
        const int records = value.toInt(&ok);
        if (!ok || records < 1) {
            why = QStringLiteral("persistence is a number of records, 1 or more: %1").arg(value);
            return false;
        }
        limits.persistence = records;
        return true;
    }
    if (key == QLatin1String("enabled")) {
        // Case is ignored: "yes" and "No" are accepted.
        const QString yesNo = value.toUpper();
        if (yesNo != QLatin1String("YES") && yesNo != QLatin1String("NO")) {
            why = QStringLiteral("enabled is YES or NO: %1").arg(value);
            return false;
        }
        limits.enabled = yesNo == QLatin1String("YES");
        return true;
    }
    why = QStringLiteral("no such key: %1").arg(key);
    return false;
}

QString numberText(double value)
{
    // Shortest round-trip text, so a limit read and written back keeps its value.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The key lines of a field's limits, in the file's order; defaults are left out.
QList<std::pair<QString, QString>> keyLinesOf(const FieldLimits& limits)
{
    QList<std::pair<QString, QString>> keys;
    // A copy because numberOf takes a non-const reference. Persistence 1 and enabled are defaults
    // and left out, so a field with nothing set gives an empty list, which LimitsTextWith uses to
    // skip it.
    FieldLimits copy = limits;
    for (const QString& key : NUMBER_KEYS) {
        if (const std::optional<double>& value = numberOf(copy, key))
            keys.append({key, numberText(*value)});
    }
    if (!limits.redWords.isEmpty())
        keys.append({QStringLiteral("red"), limits.redWords.join(u',')});
    if (!limits.yellowWords.isEmpty())
        keys.append({QStringLiteral("yellow"), limits.yellowWords.join(u',')});
    if (limits.persistence != 1)
        keys.append({QStringLiteral("persistence"), QString::number(limits.persistence)});
    if (!limits.enabled)
        keys.append({QStringLiteral("enabled"), QStringLiteral("NO")});
    return keys;
}

} // namespace

QString LimitsProblem::Text() const
{
    return QStringLiteral("%1, line %2: %3").arg(file).arg(line).arg(why);
}

bool Limits::Judges() const
{
    return std::any_of(fields.begin(), fields.end(), [](const FieldLimits& limits) { return limits.Judges(); });
}

int FieldOfSection(const QString& section)
{
    const auto& columns = FieldColumns();
    // The lowercased section name is looked up among the archive columns, whose index is the field
    // number; -1 where none matches.
    const auto found = std::find(columns.begin(), columns.end(), section.toLower());
    return found == columns.end() ? -1 : static_cast<int>(found - columns.begin());
}

Limits ParseLimits(const QByteArray& text, const QString& name)
{
    Limits limits;
    // A UTF-8 byte order mark is dropped before parsing.
    const QByteArray content = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    int field = -1;
    // Set when a section names no field, so its key lines are passed over silently after the one
    // problem at the section; keys before any section are reported one by one.
    bool sectionRefused = false;
    int number = 0;
    for (const Line& line : linesOf(content)) {
        // Numbered from 1 and counting comment lines, so the numbers match the file as an editor
        // shows it.
        ++number;
        const QByteArray trimmed = line.text.trimmed();
        if (isComment(trimmed))
            continue;
        QString why;
        if (const std::optional<QString> section = sectionOf(trimmed)) {
            field = FieldOfSection(*section);
            sectionRefused = field < 0;
            if (sectionRefused)
                why = QStringLiteral("no field is called [%1]; its lines are passed over").arg(*section);
        } else if (!trimmed.contains('=')) {
            why = QStringLiteral("neither a [field], a key=value nor a comment");
        } else if (field < 0) {
            if (!sectionRefused)
                why = QStringLiteral("a key before any [field]");
        } else {
            const auto [key, value] = keyValueOf(trimmed);
            // A refused key becomes one problem and parsing goes on; a repeated key takes the
            // later value.
            setKey(field, limits.fields[static_cast<std::size_t>(field)], key, value, why);
        }
        if (!why.isEmpty())
            limits.problems.append({name, number, why});
    }
    return limits;
}

Limits ReadLimits(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        Limits none;
        none.problems.append({path, 0, QStringLiteral("it cannot be read: %1").arg(file.errorString())});
        return none;
    }
    return ParseLimits(file.readAll(), path);
}

QByteArray DefaultLimitsText()
{
    QByteArray text =
        "# VORNAK's limits: a value beyond one is shown yellow or red, and an alarm starts once a\n"
        "# field has been beyond a limit for `persistence` records in a row (1 unless set).\n"
        "# A section per field, named as the archive's column. Numbers are in the field's unit:\n"
        "#   red_low, yellow_low, yellow_high, red_high   (any of them, in this order)\n"
        "#   persistence=3   enabled=NO\n"
        "# A field shown as words takes lists of its words: red=SAFE  yellow=INIT,RECOVERY\n"
        "\n"
        "[operation_mode]\n"
        "red=SAFE\n"
        "yellow=RECOVERY\n";
    // Every field whose words include ERROR gets its own section with red=ERROR.
    for (int field = 0; field < FIELD_COUNT; ++field) {
        if (wordsOf(field).contains(QStringLiteral("ERROR")))
            text += "\n[" + FieldColumns()[static_cast<std::size_t>(field)].toUtf8() + "]\nred=ERROR\n";
    }
    // The examples are commented out, so they set nothing until a user uncomments them.
    text += "\n# Examples, to be set for the satellite:\n"
            "# [battery_volt]\n# red_low=6.6\n# yellow_low=7.0\n# yellow_high=8.8\n# red_high=9.0\n# persistence=3\n"
            "#\n# [battery_temp]\n# red_low=-10\n# yellow_low=0\n# yellow_high=40\n# red_high=50\n"
            "#\n# [obc_temp]\n# yellow_high=60\n# red_high=70\n";
    return text;
}

bool MakeLimitsFileIfMissing(const QString& path, QString& why)
{
    // An existing file is never touched.
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial file.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(DefaultLimitsText()) >= 0 && file.commit())
        return true;
    why = file.errorString();
    return false;
}

QByteArray LimitsTextWith(const QByteArray& original, const FieldLimitSet& fields)
{
    // The byte order mark is kept and written back.
    const bool mark = original.startsWith("\xEF\xBB\xBF");
    QList<Line> lines = linesOf(mark ? original.mid(3) : original);
    // Added lines take the first line's ending, so a CRLF file stays CRLF; "\n" where the text is
    // empty or its only line has no end.
    const QByteArray newLineEnd = lines.isEmpty() || lines.front().end.isEmpty() ? QByteArray("\n") : lines.front().end;
    // A field's keys are written only in its first section; later sections of the same field get
    // nothing pending, so their key lines are dropped.
    std::array<bool, FIELD_COUNT> written{};
    QList<Line> out;
    // The key lines wanted in the section being copied; those not met go after its last key.
    QList<std::pair<QString, QString>> pending;
    // The index in out where missing keys go: after the section header or its last kept key, so
    // trailing comments and blank lines stay below.
    qsizetype afterLastKey = 0;
    const auto endSection = [&] {
        if (pending.isEmpty())
            return;
        // The last line of the text may have no end; it gets one so the inserted line starts on
        // its own line.
        if (afterLastKey > 0 && out[afterLastKey - 1].end.isEmpty())
            out[afterLastKey - 1].end = newLineEnd;
        for (const auto& [key, value] : pending)
            out.insert(afterLastKey++, {(key + u'=' + value).toUtf8(), newLineEnd});
        pending.clear();
    };
    int field = -1;
    for (const Line& line : lines) {
        const QByteArray trimmed = line.text.trimmed();
        if (const std::optional<QString> section = sectionOf(trimmed)) {
            endSection();
            field = FieldOfSection(*section);
            // An unknown section leaves field at -1, and its lines are copied as they stand.
            if (field >= 0 && !written[static_cast<std::size_t>(field)]) {
                written[static_cast<std::size_t>(field)] = true;
                pending = keyLinesOf(fields[static_cast<std::size_t>(field)]);
            }
            out.append(line);
            afterLastKey = out.size();
            continue;
        }
        // Lines outside a known section, comments and lines without '=' are copied unchanged.
        if (field < 0 || isComment(trimmed) || !trimmed.contains('=')) {
            out.append(line);
            continue;
        }
        // A key line: its new value where still wanted, else gone (a repeated key, a key
        // no longer set).
        const QString key = keyValueOf(trimmed).first;
        const auto wanted = std::find_if(pending.begin(), pending.end(), [&](const auto& k) { return k.first == key; });
        if (wanted != pending.end()) {
            // The line keeps its own end but is rewritten as key=value with the lowercased key.
            // For "[battery_volt]\nred_low=6\n# note\n" with red_low 6.5 and yellow_low 7,
            // yellow_low=7 is inserted after red_low=6.5, above the comment.
            out.append({(key + u'=' + wanted->second).toUtf8(), line.end});
            pending.erase(wanted);
            afterLastKey = out.size();
        }
    }
    // Adds the pending keys of the last section, which no following header ends.
    endSection();
    // Fields with limits but no section in the text get one at the end, after a blank line; fields
    // with nothing set get none.
    for (int f = 0; f < FIELD_COUNT; ++f) {
        const QList<std::pair<QString, QString>> keys = keyLinesOf(fields[static_cast<std::size_t>(f)]);
        if (written[static_cast<std::size_t>(f)] || keys.isEmpty())
            continue;
        if (!out.isEmpty() && out.last().end.isEmpty())
            out.last().end = newLineEnd;
        out.append({QByteArray(), newLineEnd});
        out.append({'[' + FieldColumns()[static_cast<std::size_t>(f)].toUtf8() + ']', newLineEnd});
        for (const auto& [key, value] : keys)
            out.append({(key + u'=' + value).toUtf8(), newLineEnd});
    }
    QByteArray text = mark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const Line& line : out)
        text += line.text + line.end;
    return text;
}
