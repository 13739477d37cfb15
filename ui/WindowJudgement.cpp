/*
 * Keeps the window's field limits and judges records with them in three ways. A live LimitsSink
 * reports its alarms to liveLog_, to this object and to any archive or publisher sink set in. A
 * fresh JudgedSink is made for each import archive. OfStore judges a whole store anew. fields_
 * changes only through Apply, which Load also calls, and the same set goes to the live judge
 * before LimitsChanged is emitted. Shown and OfStore read liveLog_ to add live alarm times and
 * acknowledgements to what they judge.
 */
#include "ui/WindowJudgement.h"

#include <QFileInfo>

#include "archive/ArchiveSink.h"
#include "core/TlmStore.h"
#include "limits/JudgementText.h"

WindowJudgement::WindowJudgement(QObject* parent) : QObject(parent)
{
    // Both of these sinks stay for the object's life; the archive and publisher sinks come and go
    // through replaceLiveSink.
    live_.AddSink(liveLog_);
    live_.AddSink(*this);
}

WindowJudgement::~WindowJudgement() = default;

QString WindowJudgement::Load(const QString& limitsFile)
{
    file_ = limitsFile;
    // A missing file is not a problem for the status line: an empty set is applied and the
    // returned text stays empty.
    if (!QFileInfo::exists(limitsFile)) {
        Apply({});
        return {};
    }
    const Limits limits = ReadLimits(limitsFile);
    Apply(limits.fields);
    if (limits.problems.isEmpty())
        return {};
    // With three problems the text is the first one's text followed by " (and 2 more lines it
    // cannot use)".
    QString text = limits.problems.front().Text();
    if (limits.problems.size() > 1)
        text += QStringLiteral(" (and %1 more lines it cannot use)").arg(limits.problems.size() - 1);
    return text;
}

void WindowJudgement::Apply(const FieldLimitSet& fields)
{
    fields_ = fields;
    live_.SetLimits(fields);
    emit LimitsChanged(fields_);
}

void WindowJudgement::SetLiveArchive(AlarmSink* archive)
{
    replaceLiveSink(liveArchive_, archive);
}

void WindowJudgement::SetLivePublisher(AlarmSink* publisher)
{
    replaceLiveSink(livePublisher_, publisher);
}

void WindowJudgement::replaceLiveSink(AlarmSink*& slot, AlarmSink* sink)
{
    // The old sink is removed before the new one is added, so one slot never feeds two sinks. A
    // null on either side only adds or only removes.
    if (slot)
        live_.RemoveSink(*slot);
    slot = sink;
    if (sink)
        live_.AddSink(*sink);
}

std::unique_ptr<JudgedSink> WindowJudgement::JudgeFor(ArchiveSink& archive) const
{
    // The archive sink serves as both of JudgedSink's sink arguments.
    return std::make_unique<JudgedSink>(fields_, archive, archive);
}

ShownJudgement WindowJudgement::Shown(int field, const TelemetryRecord& record) const
{
    const double value = FieldValue(field, record);
    // field indexes fields_ without a check, so the caller must pass an index that fields_ holds.
    const Crossing crossing = Judge(field, fields_[static_cast<std::size_t>(field)], value);
    if (crossing.severity == Severity::None)
        return {};
    QString tip = CrossingText(field, crossing, value);
    // Only a record with a receive time can be matched to a standing live alarm; otherwise the tip
    // names the crossing alone.
    const std::optional<qint64> rxMs = RecordMark::Of(record).rxMs;
    if (const AlarmRow* alarm = rxMs ? liveLog_.StandingAt(field, *rxMs) : nullptr)
        tip += QStringLiteral(", an alarm since ") + AlarmClockText(*alarm->startMs);
    return {crossing.severity, tip};
}

Judgements WindowJudgement::OfStore(const TlmStore& store) const
{
    LimitsSink judge(fields_);
    JudgementLog log;
    judge.AddSink(log);
    // Records are numbered from 1 to RecordCount.
    for (int n = 1; n <= store.RecordCount(); ++n)
        judge.Take(store.Record(n));
    // Acknowledgements exist only in the live log, so they are carried onto the fresh log's alarms
    // by field and first frame.
    for (const AlarmRow& alarm : liveLog_.Judged().alarms) {
        if (alarm.acknowledgedMs)
            log.Acknowledge(alarm.field, alarm.firstFrame, *alarm.acknowledgedMs, alarm.acknowledgedBy);
    }
    return log.Judged();
}

void WindowJudgement::Acknowledge(const AlarmRow& alarm, qint64 atMs, const QString& station)
{
    // LatchedChanged is emitted only when the live log accepted the acknowledgement.
    if (liveLog_.Acknowledge(alarm.field, alarm.firstFrame, atMs, station))
        emit LatchedChanged();
}

QString WindowJudgement::LatchedText() const
{
    return LatchedAlarmsText(liveLog_.Latched());
}

// Told once the record that causes it has reached the store and the others of the pipeline.
void WindowJudgement::Alarm(const AlarmChange& change)
{
    // The queued call emits both signals on this object's thread, whatever thread the judge
    // reports on; change is captured by value for that later call.
    QMetaObject::invokeMethod(
        this,
        [this, change] {
            emit AlarmChanged(change);
            emit LatchedChanged();
        },
        Qt::QueuedConnection);
}

// Events need nothing from the window's judgement, so this override does nothing.
void WindowJudgement::Event(const TelemetryEvent&) {}
