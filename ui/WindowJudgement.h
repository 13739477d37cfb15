#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "limits/FieldLimits.h"
#include "limits/JudgedSink.h"
#include "limits/Judgements.h"
#include "limits/LimitsFile.h"
#include "limits/LimitsSink.h"

class ArchiveSink;
class TlmStore;

// How a value box shows its field's value: the severity of the limit crossed (none inside
// every limit) and a tip that names the limit and since when the alarm stands.
struct ShownJudgement {
    Severity severity = Severity::None;
    QString tip;
};

// The window's limits and what they find: the limits file (made with the defaults on first
// use, applied at once when changed), the judge of live records whose alarms latch until
// acknowledged, and judges for what an import archives. Tells of every live alarm change.
class WindowJudgement : public QObject, private AlarmSink {
    Q_OBJECT
public:
    explicit WindowJudgement(QObject* parent = nullptr);
    ~WindowJudgement() override;

    // Reads the file; where there is none, nothing is judged until the limits window makes it
    // with the defaults. What it could not use in words for the status line; empty when all
    // is well.
    QString Load(const QString& limitsFile);
    // Limits set in the limits window: from the next record on.
    void Apply(const FieldLimitSet& fields);
    const QString& File() const { return file_; }
    const FieldLimitSet& Fields() const { return fields_; }

    // The live pipeline's judge; the live archive's sink and the publisher hear its alarms
    // too while set.
    RecordSink& LiveJudge() { return live_; }
    void SetLiveArchive(AlarmSink* archive);
    void SetLivePublisher(AlarmSink* publisher);
    // A judge for an import's archive sink, on the import's thread, with the limits as now.
    std::unique_ptr<JudgedSink> JudgeFor(ArchiveSink& archive) const;

    ShownJudgement Shown(int field, const TelemetryRecord& record) const;
    // The stored records judged afresh, in order, with the acknowledgements of live alarms.
    Judgements OfStore(const TlmStore& store) const;
    const JudgementLog& Live() const { return liveLog_; }
    void Acknowledge(const AlarmRow& alarm, qint64 atMs, const QString& station);
    // "2 alarms: Battery Volt red since 03:13:14 UTC"; empty while none is latched.
    QString LatchedText() const;

signals:
    // A live alarm started, grew worse or ended: told once its record is stored.
    void AlarmChanged(const AlarmChange& change);
    // The latched alarms changed: one came, or was acknowledged.
    void LatchedChanged();
    // The limits were read or set anew.
    void LimitsChanged(const FieldLimitSet& fields);

private:
    // `sink` hears the live alarms in `slot`'s place.
    void replaceLiveSink(AlarmSink*& slot, AlarmSink* sink);
    void Alarm(const AlarmChange& change) override;
    void Event(const TelemetryEvent& event) override;

    QString file_;
    FieldLimitSet fields_{};
    LimitsSink live_;
    JudgementLog liveLog_;
    AlarmSink* liveArchive_ = nullptr;
    AlarmSink* livePublisher_ = nullptr;
};
