#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include <QString>

#include "limits/Judgements.h"
#include "core/TelemetryRecord.h"
#include "orbit/Orbit.h"
#include "orbit/Tle.h"

// Where a reception came from.
enum class ReceptionSource { Live, KissFile, SatnogsExport, SatnogsDb };

// "live", "kiss-file", "satnogs-export", "satnogs-db": as the archive names them.
QString SourceName(ReceptionSource source);
// The source of a name; a name it does not know is taken for a live one.
ReceptionSource SourceNamed(const QString& name);

// One reception of one frame, as the archive keeps it: the frame, its reception time (the
// text as the source gave it and, where known, the instant), the station that received it
// (empty where none is set), the kind of source and its origin (the file or server); and
// the alarms and events the record causes, kept with it; where the satellite was then, where
// an element set is known.
struct ArchiveEntry {
    BeaconFrame frame{};
    Reception reception;
    QString station;
    ReceptionSource source = ReceptionSource::Live;
    QString origin;
    Judgements judged;
    std::optional<OrbitPoint> orbit;
};

// Where the satellite was at a reception's instant, as the station that received it saw it
// (the station as the archive names it, and the kind of source); none where not known.
using PlaceReception = std::function<std::optional<OrbitPoint>(qint64 utcMs, ReceptionSource source, const QString& station)>;

// A range of reception instants: from `since` (inclusive) to `until` (exclusive), in ms
// since 1970 UTC; an open end is none.
struct TimeRange {
    std::optional<qint64> sinceMs;
    std::optional<qint64> untilMs;

    bool IsOpen() const { return !sinceMs && !untilMs; }
    bool operator==(const TimeRange&) const = default;
};

// The reception instants of `entries`, from the earliest to just after the latest; open
// where none is known.
TimeRange ReceptionSpan(std::span<const ArchiveEntry> entries);
// The smallest range that holds both, each bounded at both ends or open (none).
TimeRange Joined(const TimeRange& a, const TimeRange& b);
// The newest reception of a source up to a bound, and how many of its receptions are dated
// later than the bound.
struct NewestUpTo {
    std::optional<qint64> newestMs;  // none when the source has none up to the bound
    qint64 later = 0;
};

// What one batch added.
struct ArchiveWrite {
    qint64 newFrames = 0;
    qint64 newReceptions = 0;
};

// One field's numbers over time: the first reception's instant of every frame, in order.
struct FieldSeries {
    std::vector<qint64> utcMs;
    std::vector<double> values;
};

class Clock;

// What an archive is handed by whoever uses it: a stop token whose stop ends the call
// running (a connection being made, a statement, a wait for a lock) as soon as it can and
// fails every later one; where a server's notices go (none: they are dropped); the clock
// that times its waits for a lock (none: the machine's).
struct ArchiveHooks {
    std::stop_token stop;
    std::function<void(const QString& notice)> notice;
    Clock* clock = nullptr;
};

// The telemetry archive: every frame once, by its bytes, with every reception of it. A
// frame's first reception is its earliest known instant (the first archived while none is
// known). SQLite for a station, PostgreSQL for a team; the schema and its meaning are the
// same in both.
class Archive {
public:
    virtual ~Archive() = default;

    // Where it is, for messages: the file, or the server and database.
    virtual QString Name() const = 0;
    // Whether the last failure is a refusal that will not cure itself (a file that is no
    // archive or cannot be written, a login or right refused, a malformed URI, a newer
    // schema), rather than one that may pass (a server away, a lock, a full disk).
    virtual bool Refused() const = 0;
    // Connects and makes or upgrades the schema under a lock; false, with why, when the
    // archive cannot be used. A schema newer than this program knows is refused, unaltered.
    virtual bool Open(QString& why) = 0;
    // One batch in one transaction: its frames and receptions not yet archived.
    virtual bool Write(std::span<const ArchiveEntry> batch, ArchiveWrite& added, QString& why) = 0;
    // Every frame at its first reception within `range`, ordered by that instant (ties in the
    // order archived); frames whose reception time is unknown only for an open range, after
    // the others, in the order archived.
    virtual bool ReadFirstReceptions(const TimeRange& range, const std::function<void(const TelemetryRecord&)>& take,
                                     QString& why) = 0;
    // One field's numbers for the frames whose first reception lies within `range`.
    virtual bool ReadField(int field, const TimeRange& range, FieldSeries& series, QString& why) = 0;
    // The frames whose first reception lies within `range`, each with that instant, in order
    // of time (ties in the order archived); frames whose reception time is unknown are left out.
    virtual bool ReadFrames(const TimeRange& range, const std::function<void(const BeaconFrame&, qint64 utcMs)>& take,
                            QString& why) = 0;
    // The newest reception instant from `source` not later than `notAfterMs`, and how many of
    // its receptions are dated later.
    virtual bool NewestReception(ReceptionSource source, qint64 notAfterMs, NewestUpTo& found, QString& why) = 0;

    // Alarms and events of archived records, in one transaction (those of records not
    // archived are left out); with `replace`, instead of every alarm and event kept before.
    virtual bool WriteJudgements(const Judgements& judged, bool replace, QString& why) = 0;
    // The alarms standing at some time within `range`, by start; the events within it, in
    // order of time.
    virtual bool ReadJudgements(const TimeRange& range, Judgements& judged, QString& why) = 0;
    // Notes an alarm, by its field and first frame, as acknowledged at `atMs` by `station`.
    virtual bool Acknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station, QString& why) = 0;

    // The element sets it does not hold yet, from `source` ("satnogs-db", a file's path) at
    // `receivedMs`, in one transaction; `added` counts them.
    virtual bool AddTles(std::span<const TleSet> sets, const QString& source, qint64 receivedMs, qint64& added, QString& why) = 0;
    // Every element set it holds, by epoch.
    virtual bool ReadTles(std::vector<TleSet>& sets, QString& why) = 0;
    // Where the satellite was at each reception within `range` (by its own instant), placed
    // again by `place`, in one transaction; `updated` counts the receptions.
    virtual bool UpdateOrbit(const TimeRange& range, const PlaceReception& place, qint64& updated, QString& why) = 0;
};
