#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/RecordPipeline.h"
#include "core/time/LocaleText.h"
#include "limits/LimitsSink.h"
#include "sources/KissFileImport.h"
#include "support/Files.h"
#include "support/KissBeacons.h"

namespace {

// A beacon received at `time` ("2022-01-26 19:00:00") with its on-board clock at `obc`
// seconds and the operation mode `mode`, as a KISS log holds it.
QByteArray logged(const char* time, quint32 obc, int mode)
{
    const Beacon beacon = makeBeacon({{30, static_cast<std::uint8_t>(obc >> 24)}, {31, static_cast<std::uint8_t>(obc >> 16)},
                                      {32, static_cast<std::uint8_t>(obc >> 8)}, {33, static_cast<std::uint8_t>(obc)},
                                      {36, static_cast<std::uint8_t>(mode)}});
    return KissFrame("\x09" + QByteArray(time) + ".000 UTC") + kissBeacon(beacon);
}

class EventsSeen final : public AlarmSink {
public:
    void Alarm(const AlarmChange&) override {}
    void Event(const TelemetryEvent& event) override
    {
        seen << EventKindName(event.kind) + QStringLiteral(": ") + event.detail;
    }
    QStringList seen;
};

// Restarts, mode changes and gaps in reception, from a KISS log read as every log is.
TEST(EventDetector, TellsRestartsModeChangesAndGapsFromALog)
{
    const QByteArray log = logged("2022-01-26 19:00:00", 700000000, 2)
                         + logged("2022-01-26 19:00:30", 700000030, 2)
                         + logged("2022-01-26 19:01:00", 700000030 - 61, 2)     // fell back 61 s
                         + logged("2022-01-26 19:01:30", 700000030 - 31, 2)     // 30 s on: no restart
                         + logged("2022-01-26 19:02:00", 700000000 - 40, 2)     // fell back 39 s: not far enough
                         + logged("2022-01-26 19:02:30", 20, 0)                 // back near its epoch, to SAFE
                         + logged("2022-01-26 19:03:00", 15, 1)                 // 5 s back, near the epoch
                         + logged("2022-01-27 07:03:00", 43215, 1)              // 12 h later: no gap yet
                         + logged("2022-01-27 19:04:00", 86475, 2);             // 12 h 1 min later: a gap
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pass.kss"));
    ASSERT_TRUE(writeFile(path, log));
    EventsSeen events;
    LimitsSink limits;
    limits.AddSink(events);
    RecordPipeline pipeline;
    pipeline.AddSink(limits);
    ASSERT_TRUE(ImportKissFile(path, pipeline, LocaleText::System()).isEmpty());
    EXPECT_EQ(events.seen.join(u'\n').toStdString(), (QStringList{
        "obc_restart: on-board clock fell back 61 s",
        "obc_restart: on-board clock fell back 699999940 s",
        "mode_change: NOMINAL to SAFE",
        "obc_restart: on-board clock fell back 5 s",
        "mode_change: SAFE to INIT",
        "reception_gap: nothing received for 12 h 01 min",
        "mode_change: INIT to NOMINAL",
    }.join(u'\n').toStdString()));
}

} // namespace
