/*
 * Renders alarm changes and events as one-line JSON objects with a small builder that appends
 * members in call order. AlarmLineWriter writes each line to a device and keeps only the first
 * failure's reason.
 */
#include "limits/AlarmLines.h"

#include <QLocale>

#include "core/BeaconFormat.h"
#include "core/FieldColumns.h"
#include "core/JsonText.h"
#include "core/time/CivilTime.h"

namespace {

// One JSON object, its members in the order added.
class JsonObjectLine {
public:
    JsonObjectLine& Text(const char* key, QStringView text)
    {
        member(key);
        AppendJsonString(out_, text);
        return *this;
    }
    JsonObjectLine& Number(const char* key, double number)
    {
        member(key);
        // Uses the shortest digits that read back as the same double, so 6.41 is written as
        // "6.41".
        out_ += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        return *this;
    }
    // UTC as "2025-03-01T04:12:30Z" (milliseconds where there are any); null when unknown.
    JsonObjectLine& Time(const char* key, const std::optional<qint64>& ms)
    {
        if (!ms) {
            member(key);
            out_ += "null";
            return *this;
        }
        member(key);
        out_ += '"';
        out_ += CivilUtcText(*ms, 'T', true);
        out_ += "Z\"";
        return *this;
    }
    // Appends the closing brace and LF, then returns a copy of the finished line.
    QByteArray End() { return out_ += "}\n"; }

private:
    void member(const char* key)
    {
        // The buffer starts as "{", so a size of 1 means there is no member yet and no comma.
        out_ += out_.size() > 1 ? ",\"" : "\"";
        out_ += key;
        out_ += "\":";
    }

    QByteArray out_ = [] {
        QByteArray line;
        line.reserve(320);  // a whole line, without growing
        return line += '{';
    }();
};

} // namespace

QByteArray AlarmLine(const AlarmChange& change)
{
    // The record the line is about: where it starts, grew worse, or ended.
    const RecordMark& at = change.state == AlarmChange::State::Start ? change.first
                         : change.state == AlarmChange::State::Worse ? change.last
                                                                    : change.end.value_or(change.last);
    JsonObjectLine line;
    line.Text("kind", u"alarm").Text("state", AlarmStateName(change.state))
        .Text("field", FieldColumns()[static_cast<std::size_t>(change.field)]).Text("severity", SeverityName(change.severity));
    const auto words = BeaconFormat::FIELDS[static_cast<std::size_t>(change.field)].words;
    const auto index = static_cast<std::size_t>(change.worstValue);
    // A word field's value indexes its word list, so a worstValue of 1 writes words[1]. A numeric
    // field, or a value outside the list, is written as a number.
    if (!words.empty() && change.worstValue >= 0 && index < words.size())
        line.Text("value", QString::fromLatin1(words[index].data(), static_cast<qsizetype>(words[index].size())));
    else
        line.Number("value", change.worstValue);
    line.Text("limit", change.crossing.limit);
    // Left out when the crossing has no threshold.
    if (change.crossing.threshold)
        line.Number("threshold", *change.crossing.threshold);
    line.Time("rx_time", at.rxMs).Time("obc_time", at.obcMs);
    // An end line also carries when the run began: the reception time of its first record.
    if (change.state == AlarmChange::State::End)
        line.Time("start_time", change.first.rxMs);
    return line.End();
}

QByteArray EventLine(const TelemetryEvent& event)
{
    return JsonObjectLine()
        .Text("kind", u"event")
        .Text("event", EventKindName(event.kind))
        .Time("rx_time", event.at.rxMs)
        .Time("obc_time", event.at.obcMs)
        .Text("detail", event.detail)
        .End();
}

void AlarmLineWriter::write(const QByteArray& line)
{
    // A short write counts as a failure; later failures are not recorded.
    if (device_.write(line) == line.size())
        return;
    if (failure_.isEmpty())
        failure_ = device_.errorString();
}
