#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "export/RecordWriter.h"
#include "sources/ImportBatch.h"

// The file argument that stands for standard input.
inline const QString STANDARD_INPUT = QStringLiteral("-");

struct DecodeArguments {
    enum class Action {
        Help, Version, Hex, Files, Connect, FromArchive, SyncArchive, FetchSatnogs, RecheckLimits, Passes,
        StoreTle, FetchTle, UpdateOrbit
    };
    static constexpr int MOST_PASS_DAYS = 366;
    static constexpr int LONGEST_WAIT_SECONDS = 365 * 24 * 3600;

    Action action = Action::Files;
    ImportFormat format = ImportFormat::ByName;  // --format auto
    RecordFormat output = RecordFormat::Csv;
    QString outputPath;      // empty: standard output
    QStringList items;       // the frames of --hex, or the files in the order given ("-": standard input)
    QString host;            // --connect
    quint16 port = 0;
    QString dailyLogFolder;  // --daily-log; empty: none
    bool once = false;       // --once: end at the first drop
    bool share = false;      // --share: share the decoded beacons with the SiDS server
    QString configPath;      // --config: the conf.ini with the station's sharing settings
    int waitSeconds = 60;    // --wait: how long sharing recorded beacons may take, at most a year
    QString archive;         // --archive TARGET: where the decoded beacons are archived; empty: nowhere
    QString fromArchive;     // --from-archive TARGET: the archive whose frames are written
    std::optional<qint64> sinceMs;  // --since: from this instant, inclusive (--fetch-satnogs: none continues)
    std::optional<qint64> untilMs;  // --until: up to this instant, exclusive
    QString limitsPath;      // --limits FILE; empty: the settings' (LIMITS, or beside conf.ini)
    QString alarmsPath;      // --alarms FILE: alarm and event lines; "-": standard error; empty: none
    bool failOnAlarm = false;  // --fail-on-alarm: status 4 when a red alarm started
    QString tlePath;         // --tle FILE: element sets for --passes, JSON Lines and the archive
    int days = 1;            // --days: how far --passes looks ahead
    QString mqttUrl;         // --mqtt URL: the broker records and alarms are published to; empty: none

    // Whether the run judges its records against limits as it is asked to.
    bool Judges() const { return !limitsPath.isEmpty() || !alarmsPath.isEmpty() || failOnAlarm; }
    QString error;           // not empty: the arguments cannot be run, and this says why
};

extern const char DECODE_USAGE[];

// Reads the arguments after the program name. --help and --version win wherever they
// stand; --hex must come first and takes every argument after it as a frame.
DecodeArguments ParseDecodeArguments(const QStringList& arguments);
