// Writes the sample recordings a new user can open: one simulated stretch of VORNAK
// beacons along its orbit, cut into a KISS daily log, a KISS pass with numeric
// timestamps and a SatNOGS export.
//
//   vornak-make-samples [FOLDER]     (FOLDER defaults to "samples")

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <utility>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QTimeZone>

#include "sources/KissFormat.h"

namespace {

using Beacon = std::array<std::uint8_t, 58>;

constexpr int BEACON_INTERVAL_SECONDS = 30;
constexpr double ORBIT_SECONDS = 95 * 60;
constexpr double SUNLIT_FRACTION = 0.62;  // orbit phase 0 is sunrise; the rest of each orbit is eclipse
constexpr double FIRST_PHASE = 0.3;       // the first beacon comes half an hour before eclipse
constexpr std::uint8_t MODE_SAFE = 0;
constexpr std::uint8_t MODE_NOMINAL = 2;

// The three recordings share one run of beacons: 0..59, 60..99 and 100..173.
constexpr int DAILY_LOG_FIRST = 0;
constexpr int DAILY_LOG_COUNT = 60;
constexpr int NUMERIC_PASS_FIRST = 60;
constexpr int NUMERIC_PASS_COUNT = 40;
constexpr int SATNOGS_FIRST = 100;
constexpr int SATNOGS_COUNT = 74;

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

const QDateTime FIRST_BEACON = utc(2022, 1, 26, 19, 0);
const QDateTime OBC_EPOCH = utc(2000, 1, 1);

// Frame-buffer index i is beacon byte i - 1.
void put(Beacon& beacon, int index, double value)
{
    beacon[index - 1] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

void putCall(Beacon& beacon, int first, const char* call, std::uint8_t ssidByte)
{
    for (int i = 0; i < 6; ++i) {
        const char c = *call ? *call++ : ' ';
        beacon[first - 1 + i] = static_cast<std::uint8_t>(c << 1);
    }
    beacon[first - 1 + 6] = ssidByte;
}

std::uint8_t bits(std::initializer_list<std::pair<int, bool>> flags)
{
    std::uint8_t byte = 0;
    for (const auto& [bit, on] : flags)
        byte |= static_cast<std::uint8_t>(on) << bit;
    return byte;
}

// A quantity that swings around `mean` once per orbit, largest at orbit phase `peak`.
double swing(double phase, double mean, double amplitude, double peak)
{
    return mean + amplitude * std::cos(2 * std::numbers::pi * (phase - peak));
}

// The inverse of each field's conversion, so the beacon carries the value we mean.
double voltsByte(double volts) { return volts * 20 - 60; }
double batteryCurrentByte(double milliamps) { return 127 + milliamps * 127 / 1000; }
double busCurrentByte(double milliamps) { return milliamps / 25; }
double offsetTempByte(double celsius) { return celsius * 4 + 60; }
double antennaTempByte(double celsius) { return (195.2 - celsius) / 1.2; }
double boardTempByte(double celsius) { return (celsius + 15) * 4; }

QDateTime obcTime(int k)
{
    return FIRST_BEACON.addSecs(qint64(k) * BEACON_INTERVAL_SECONDS);
}

// Beacon k of the run: in sunlight the battery charges and the boards warm up, in
// eclipse the battery discharges and everything cools; ADCS works in sunlight only, the
// GPS receiver and the camera run for a few minutes each orbit.
Beacon makeBeacon(int k)
{
    Beacon beacon{};
    putCall(beacon, 1, "CQ", 0x60);
    putCall(beacon, 8, "VORNAK", 0x63);
    beacon[14] = 0x03;
    beacon[15] = 0xF0;

    const auto clock = static_cast<std::uint32_t>(OBC_EPOCH.secsTo(obcTime(k)));
    for (int i = 0; i < 4; ++i)
        beacon[29 + i] = static_cast<std::uint8_t>(clock >> (24 - 8 * i));

    const double phase = std::fmod(FIRST_PHASE + k * BEACON_INTERVAL_SECONDS / ORBIT_SECONDS, 1.0);
    const bool sunlit = phase < SUNLIT_FRACTION;
    const bool safeMode = phase >= 0.03 && phase < 0.06;  // the battery is lowest just after sunrise
    const bool gpsOn = phase >= 0.20 && phase < 0.30;
    const bool cameraOn = phase >= 0.40 && phase < 0.44;
    const bool telecommand = k % 23 == 7;

    const double volts = swing(phase, 7.9, 0.3, 0.55);
    const double current = sunlit ? 120 + 330 * std::sin(std::numbers::pi * phase / SUNLIT_FRACTION)
                                  : -260 - 40 * std::sin(std::numbers::pi * (phase - SUNLIT_FRACTION) / (1 - SUNLIT_FRACTION));
    put(beacon, 36, safeMode ? MODE_SAFE : MODE_NOMINAL);
    put(beacon, 37, voltsByte(volts));
    put(beacon, 38, batteryCurrentByte(current - (cameraOn ? 90 : 0)));
    put(beacon, 39, busCurrentByte(150 + (gpsOn ? 75 : 0)));
    put(beacon, 40, busCurrentByte(250 + (cameraOn ? 100 : 0) + (sunlit ? 25 : 0)));
    put(beacon, 41, offsetTempByte(swing(phase, 12, 8, 0.45)));
    put(beacon, 42, offsetTempByte(swing(phase, 14, 3, 0.50)));
    put(beacon, 43, bits({{5, true}, {4, true}, {3, true}, {2, sunlit}, {1, gpsOn}, {0, false}}));
    put(beacon, 44, offsetTempByte(swing(phase, 18, 6, 0.48)));
    put(beacon, 45, antennaTempByte(swing(phase, 10, 45, 0.40)));
    put(beacon, 46, antennaTempByte(swing(phase, 6, 42, 0.43)));
    put(beacon, 47, bits({{4, true}, {3, true}, {2, sunlit}, {1, true}}));
    put(beacon, 48, boardTempByte(swing(phase, 20, 5, 0.47)));
    put(beacon, 49, boardTempByte(swing(phase, 22, 4, 0.47)));
    put(beacon, 50, bits({{6, true}, {5, sunlit}, {4, gpsOn}, {2, true}, {1, true}}));
    put(beacon, 51, bits({{6, true}, {5, true}, {4, true}, {3, true}, {2, gpsOn}, {0, telecommand}}));
    put(beacon, 52, bits({{7, true}, {6, cameraOn}, {4, sunlit}, {3, true}, {2, sunlit}, {1, true}, {0, true}}));
    put(beacon, 53, bits({{1, true}, {0, true}}));
    return beacon;
}

QByteArray beaconBytes(const Beacon& beacon)
{
    return QByteArray(reinterpret_cast<const char*>(beacon.data()), static_cast<qsizetype>(beacon.size()));
}

QByteArray kissDataFrame(int k)
{
    return KissFrame(QByteArray(1, '\0') + beaconBytes(makeBeacon(k)));
}

// A ground station hears each beacon a fraction of a second after the satellite stamps it.
QDateTime receptionTime(int k)
{
    return obcTime(k).addMSecs(180 + (k * 173) % 600);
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
        const QByteArray line = obcTime(k).addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1()
            + '|' + beaconBytes(makeBeacon(k)).toHex().toUpper() + "\r\n";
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
