#pragma once

// One simulated run of VORNAK beacons along its orbit, one every 30 seconds from
// 2022-01-26 19:00:00 UTC: what the sample recordings hold, and the benchmarks' streams of
// telemetry as the satellite sends it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <utility>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "core/BeaconFormat.h"

namespace OrbitBeacons {

constexpr int INTERVAL_SECONDS = 30;
constexpr double ORBIT_SECONDS = 95 * 60;
constexpr double SUNLIT_FRACTION = 0.62;  // orbit phase 0 is sunrise; the rest of each orbit is eclipse
constexpr double FIRST_PHASE = 0.3;       // the first beacon comes half an hour before eclipse
constexpr std::uint8_t MODE_SAFE = 0;
constexpr std::uint8_t MODE_NOMINAL = 2;

// Frame-buffer index i is beacon byte i - 1.
inline void put(BeaconFrame& beacon, int index, double value)
{
    beacon[index - 1] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

inline void putCall(BeaconFrame& beacon, int first, const char* call, std::uint8_t ssidByte)
{
    for (int i = 0; i < 6; ++i) {
        const char c = *call ? *call++ : ' ';
        beacon[first - 1 + i] = static_cast<std::uint8_t>(c << 1);
    }
    beacon[first - 1 + 6] = ssidByte;
}

inline std::uint8_t bits(std::initializer_list<std::pair<int, bool>> flags)
{
    std::uint8_t byte = 0;
    for (const auto& [bit, on] : flags)
        byte |= static_cast<std::uint8_t>(on) << bit;
    return byte;
}

// A quantity that swings around `mean` once per orbit, largest at orbit phase `peak`.
inline double swing(double phase, double mean, double amplitude, double peak)
{
    return mean + amplitude * std::cos(2 * std::numbers::pi * (phase - peak));
}

// The inverse of each field's conversion, so the beacon carries the value we mean.
inline double voltsByte(double volts) { return volts * 20 - 60; }
inline double batteryCurrentByte(double milliamps) { return 127 + milliamps * 127 / 1000; }
inline double busCurrentByte(double milliamps) { return milliamps / 25; }
inline double offsetTempByte(double celsius) { return celsius * 4 + 60; }
inline double antennaTempByte(double celsius) { return (195.2 - celsius) / 1.2; }
inline double boardTempByte(double celsius) { return (celsius + 15) * 4; }

// The on-board clock of beacon k.
inline QDateTime BeaconTime(int k)
{
    static const QDateTime first(QDate(2022, 1, 26), QTime(19, 0), QTimeZone::utc());
    return first.addSecs(qint64(k) * INTERVAL_SECONDS);
}

// When a SatNOGS station heard beacon k: a second after the satellite sent it.
inline QDateTime SatnogsReception(int k)
{
    return BeaconTime(k).addSecs(1);
}

// That time as a SatNOGS export writes it.
inline QString SatnogsReceptionText(int k)
{
    return SatnogsReception(k).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Beacon k of the run: in sunlight the battery charges and the boards warm up, in
// eclipse the battery discharges and everything cools; ADCS works in sunlight only, the
// GPS receiver and the camera run for a few minutes each orbit.
inline BeaconFrame Beacon(int k)
{
    BeaconFrame beacon{};
    putCall(beacon, 1, "CQ", 0x60);
    putCall(beacon, 8, "VORNAK", 0x63);
    beacon[14] = 0x03;
    beacon[15] = 0xF0;

    const auto clock = static_cast<std::uint32_t>(BeaconFormat::OBC_EPOCH.secsTo(BeaconTime(k)));
    for (int i = 0; i < 4; ++i)
        beacon[29 + i] = static_cast<std::uint8_t>(clock >> (24 - 8 * i));

    const double phase = std::fmod(FIRST_PHASE + k * INTERVAL_SECONDS / ORBIT_SECONDS, 1.0);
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

} // namespace OrbitBeacons
