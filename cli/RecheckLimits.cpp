/*
 * Judges every archived reception again against the current limits and replaces the archive's
 * alarms and events with what that finds. The frames stream through ReadFirstReceptions into a
 * LimitsSink, whose judgements a JudgementLog collects. The earlier judgements are read first, so
 * that an acknowledgement carries over to an alarm found again with the same field and first
 * frame.
 */
#include "cli/RecheckLimits.h"

#include <algorithm>
#include <map>

#include <QFileInfo>
#include <QTextStream>

#include "archive/Archive.h"
#include "archive/ArchiveTarget.h"
#include "cli/DecodeArguments.h"
#include "cli/DecoderLimits.h"
#include "limits/LimitsSink.h"

int RecheckLimits(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err)
{
    const ArchiveTarget target = ArchiveTargetNamed(arguments.archive);
    const std::unique_ptr<Archive> archive = MakeArchive(target, {});
    // A SQLite target that is not an existing file is told before any open is tried.
    if (target.kind == ArchiveTarget::Kind::Sqlite && !QFileInfo(target.location).isFile()) {
        err << "vornak-decode: cannot read the archive " << archive->Name() << ": there is no such file\n";
        return 1;
    }
    LimitsSink judge(DecoderLimits::Read(arguments, places, err).fields);
    JudgementLog log;
    judge.AddSink(log);
    Judgements before;
    qint64 records = 0;
    QString why;
    // Opens, reads the old judgements, then streams the records in order; the chain stops at the
    // first failure, with its reason in why.
    const bool judged = archive->Open(why) && archive->ReadJudgements({}, before, why)
        && archive->ReadFirstReceptions({}, [&](const TelemetryRecord& record) {
               judge.Take(record);
               ++records;
           }, why);
    if (!judged) {
        err << "vornak-decode: cannot read the archive " << archive->Name() << ": " << why << '\n';
        return 1;
    }
    // Only acknowledged alarms are indexed; the pointers stay valid because before is not changed
    // after this.
    std::map<std::pair<int, BeaconFrame>, const AlarmRow*> acknowledged;
    for (const AlarmRow& alarm : before.alarms) {
        if (alarm.acknowledgedMs)
            acknowledged[{alarm.field, alarm.firstFrame}] = &alarm;
    }
    Judgements found = log.Judged();
    for (AlarmRow& alarm : found.alarms) {
        if (const auto kept = acknowledged.find({alarm.field, alarm.firstFrame}); kept != acknowledged.end()) {
            alarm.acknowledgedMs = kept->second->acknowledgedMs;
            alarm.acknowledgedBy = kept->second->acknowledgedBy;
        }
    }
    const bool written = archive->WriteJudgements(found, true, why);
    if (!written) {
        err << "vornak-decode: cannot write the alarms to " << archive->Name() << ": " << why << '\n';
        return 1;
    }
    // Counts the red alarms for the summary line on err.
    const auto red = std::count_if(found.alarms.begin(), found.alarms.end(), [](const AlarmRow& alarm) { return alarm.severity == Severity::Red; });
    err << "vornak-decode: judged " << records << " records of " << archive->Name() << ": " << found.alarms.size() << " alarms (" << red
        << " red), " << found.events.size() << " events\n";
    return 0;
}
