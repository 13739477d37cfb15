// Writes the sample recordings a new user can open: one simulated stretch of VORNAK
// beacons along its orbit, cut into a KISS daily log, a KISS pass with numeric
// timestamps and a SatNOGS export.
//
//   vornak-make-samples [FOLDER]     (FOLDER defaults to "samples")

#include <cstdint>
#include <cstdio>
#include <utility>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>

#include "sources/KissFormat.h"
#include "tools/OrbitBeacons.h"

namespace {

// The three recordings share one run of beacons: 0..59, 60..99 and 100..173.
constexpr int DAILY_LOG_FIRST = 0;
constexpr int DAILY_LOG_COUNT = 60;
constexpr int NUMERIC_PASS_FIRST = 60;
constexpr int NUMERIC_PASS_COUNT = 40;
constexpr int SATNOGS_FIRST = 100;
constexpr int SATNOGS_COUNT = 74;

QByteArray beaconBytes(const BeaconFrame& beacon)
{
    return QByteArray(reinterpret_cast<const char*>(beacon.data()), static_cast<qsizetype>(beacon.size()));
}

QByteArray kissDataFrame(int k)
{
    return KissFrame(QByteArray(1, '\0') + beaconBytes(OrbitBeacons::Beacon(k)));
}

// A ground station hears each beacon a fraction of a second after the satellite stamps it.
QDateTime receptionTime(int k)
{
    return OrbitBeacons::BeaconTime(k).addMSecs(180 + (k * 173) % 600);
}

// What the live client writes: a text timestamp frame before every beacon.
QByteArray dailyLog()
{
    QByteArray log;
    for (int k = DAILY_LOG_FIRST; k < DAILY_LOG_FIRST + DAILY_LOG_COUNT; ++k) {
        const QString stamp = receptionTime(k).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" UTC");
        log += KissFrame(Kiss::TIMESTAMP + stamp.toLatin1());
        log += kissDataFrame(k);
    }
    return log;
}

// Timestamp frames holding the milliseconds since 1970, big-endian.
QByteArray numericPass()
{
    QByteArray log;
    for (int k = NUMERIC_PASS_FIRST; k < NUMERIC_PASS_FIRST + NUMERIC_PASS_COUNT; ++k) {
        const auto milliseconds = static_cast<std::uint64_t>(receptionTime(k).toMSecsSinceEpoch());
        QByteArray stamp(1, Kiss::TIMESTAMP);
        for (int shift = 56; shift >= 0; shift -= 8)
            stamp += static_cast<char>(milliseconds >> shift);
        log += KissFrame(stamp);
        log += kissDataFrame(k);
    }
    return log;
}

// The SatNOGS database exports newest first, and a frame uploaded by several stations
// appears once per upload.
QByteArray satnogsExport()
{
    QByteArray lines;
    for (int k = SATNOGS_FIRST + SATNOGS_COUNT - 1; k >= SATNOGS_FIRST; --k) {
        const QByteArray line = OrbitBeacons::SatnogsReceptionText(k).toLatin1() + '|'
            + beaconBytes(OrbitBeacons::Beacon(k)).toHex().toUpper() + "\r\n";
        lines += line;
        if (k % 12 == 1)
            lines += line;
    }
    return lines;
}

bool writeFile(const QDir& folder, const QString& name, const QByteArray& bytes)
{
    QSaveFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "vornak-make-samples: cannot write %s: %s\n", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
        return false;
    }
    std::printf("%s\n", qPrintable(file.fileName()));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const QDir folder(QString::fromLocal8Bit(argc > 1 ? argv[1] : "samples"));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "vornak-make-samples: cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    const std::pair<const char*, QByteArray> samples[] = {
        {"2022-01-26_vornak.kss", dailyLog()},
        {"pass-numeric-timestamps.kss", numericPass()},
        {"satnogs-export.csv", satnogsExport()},
    };
    bool written = true;
    for (const auto& [name, bytes] : samples)
        written = writeFile(folder, QString::fromLatin1(name), bytes) && written;
    return written ? 0 : 1;
}
