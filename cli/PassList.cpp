/*
 * Lists the satellite's passes over the configured station, as a semicolon table or as JSON Lines.
 * ListPasses reads the station and the minimum elevation from the run's settings. It gathers the
 * element sets of --tle and of the archive, builds one Orbit over them and asks PassesOver for the
 * window from the start time across the given number of days. The chosen formatter turns the whole
 * list into one byte array. That array goes to standard output in a single write, or to an
 * OutputFile that is committed only after the write has succeeded; any failure is told on err with
 * status 1.
 */
#include "cli/PassList.h"

#include <cmath>
#include <optional>

#include <QFile>
#include <QTextStream>

#include "cli/DecodeArguments.h"
#include "cli/OutputFile.h"
#include "cli/RunOrbit.h"
#include "cli/RunSettings.h"
#include "config/ProgramPlaces.h"
#include "config/Settings.h"
#include "config/StationPlace.h"
#include "core/time/CivilTime.h"
#include "core/time/LocaleText.h"
#include "orbit/Passes.h"

namespace {

// Milliseconds in a day, so --days 2 from 0 ms ends the window at 172800000 ms.
constexpr double DAY_MS = 86400000.0;

// UTC to the second: "2026-12-14 14:05:12", or with `between` 'T'.
QByteArray utcText(double ms, char between)
{
    // Rounds to the nearest whole second before formatting: 1234567.6 ms gives llround(1234.5676)
    // = 1235, so 1235000 ms, the nearest second rather than the truncated one.
    return CivilUtcText(std::llround(ms / 1000) * 1000, between, true);
}

QByteArray degrees(double value, QChar decimalSeparator)
{
    // One decimal, then the point is swapped for the given separator: 47.26 with ',' gives "47,3".
    return QString::number(value, 'f', 1).replace(u'.', decimalSeparator).toUtf8();
}

QByteArray tableOf(const std::vector<Pass>& passes, const LocaleText& locale)
{
    // Lines end in CRLF and fields are split on ';', so a locale whose decimal separator is a
    // comma still leaves the columns apart.
    QByteArray table = "AOS (UTC);TCA (UTC);LOS (UTC);max elevation (deg);AOS azimuth (deg);LOS azimuth (deg)\r\n";
    const QChar point = locale.DecimalSeparator();
    for (const Pass& pass : passes) {
        table += utcText(pass.aosMs, ' ') + ';' + utcText(pass.tcaMs, ' ') + ';' + utcText(pass.losMs, ' ') + ';'
                 + degrees(pass.maxElevationDeg, point) + ';' + degrees(pass.aosAzimuthDeg, point) + ';'
                 + degrees(pass.losAzimuthDeg, point) + "\r\n";
    }
    return table;
}

QByteArray jsonLinesOf(const std::vector<Pass>& passes)
{
    QByteArray lines;
    // JSON always takes '.' whatever the locale, and each instant is quoted with 'T' between date
    // and time and a trailing Z.
    const auto instant = [](double ms) { return '"' + utcText(ms, 'T') + "Z\""; };
    const auto number = [](double value) { return degrees(value, u'.'); };
    for (const Pass& pass : passes) {
        lines += "{\"aos\":" + instant(pass.aosMs) + ",\"tca\":" + instant(pass.tcaMs) + ",\"los\":" + instant(pass.losMs)
                 + ",\"max_elevation_deg\":" + number(pass.maxElevationDeg) + ",\"aos_azimuth_deg\":" + number(pass.aosAzimuthDeg)
                 + ",\"los_azimuth_deg\":" + number(pass.losAzimuthDeg)
                 + ",\"under_way_at_start\":" + (pass.underWayAtStart ? "true" : "false")
                 + ",\"going_on_at_end\":" + (pass.goingOnAtEnd ? "true" : "false") + "}\n";
    }
    return lines;
}

} // namespace

int ListPasses(const DecodeArguments& arguments, const ProgramPlaces& places, qint64 nowMs, QIODevice& out, QTextStream& err)
{
    const ProgramPlaces settingsPlaces = SettingsPlacesOfRun(arguments, places);
    const Settings settings = LoadSettings(settingsPlaces);
    QString why;
    const std::optional<Geodetic> station = StationOfSettings(settings, why);
    // The minimum elevation is read only when the station was read; either failure leaves its
    // reason in why, so checking minElevation alone covers both.
    const std::optional<double> minElevation = station ? MinElevationOfSettings(settings, why) : std::nullopt;
    if (!minElevation) {
        err << "vornak-decode: " << why << " in " << settingsPlaces.settingsFile << '\n';
        return 1;
    }
    std::vector<TleSet> sets;
    // Reads --tle first and then the archive into one list; an empty name adds nothing, while a
    // read that fails ends the run with its reason already on err.
    for (const bool fromFile : {true, false}) {
        const QString& named = fromFile ? arguments.tlePath : arguments.archive;
        const std::optional<std::vector<TleSet>> read = named.isEmpty() ? std::vector<TleSet>()
                                                        : fromFile      ? ReadTleFile(named, err)
                                                                        : ReadArchiveTles(named, err);
        if (!read)
            return 1;
        sets.insert(sets.end(), read->begin(), read->end());
    }
    if (sets.empty()) {
        err << "vornak-decode: the archive " << arguments.archive << " holds no element set: keep some there with --tle FILE or --fetch-tle\n";
        return 1;
    }
    const Orbit orbit(sets);
    // Starts at --since when given, else now; the window runs days × DAY_MS from there.
    const double fromMs = static_cast<double>(arguments.sinceMs.value_or(nowMs));
    const std::vector<Pass> passes = PassesOver(orbit, *station, fromMs, fromMs + arguments.days * DAY_MS, *minElevation);

    // The output is built whole before anything is written, so one write's returned count can be
    // checked against its size.
    const QByteArray written = arguments.output == RecordFormat::JsonLines ? jsonLinesOf(passes) : tableOf(passes, LocaleText::System());
    if (arguments.outputPath.isEmpty()) {
        if (out.write(written) == written.size())
            return 0;
        err << "vornak-decode: cannot write standard output: " << out.errorString() << '\n';
        return 1;
    }
    OutputFile file(arguments.outputPath);
    // Short-circuits in order: open, write every byte, then commit, so the file appears only after
    // all three succeed; ErrorString gives the file's last error.
    if (!file.Open() || file.Device().write(written) != written.size() || !file.Commit()) {
        err << "vornak-decode: cannot write " << arguments.outputPath << ": " << file.ErrorString() << '\n';
        return 1;
    }
    return 0;
}
