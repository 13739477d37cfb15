/*
 * Judges a decode run's records against a limits file. Start returns null unless the run asks for
 * judging. Otherwise it reads the limits and builds an object whose LimitsSink reports alarms back
 * to that object, so red alarms are noted. With --alarms, the sink also reports to an
 * AlarmLineWriter on that file or on standard error. Finish, called once the run is over, tells
 * any failed alarm line or flush and turns a red alarm into status 4 when --fail-on-alarm is
 * given.
 */
#include "cli/DecoderLimits.h"

#include <cstdio>

#include <QTextStream>

#include "cli/DecodeArguments.h"
#include "cli/RunSettings.h"
#include "config/ProgramPlaces.h"
#include "config/Settings.h"

Limits DecoderLimits::Read(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err)
{
    const ProgramPlaces settingsPlaces = SettingsPlacesOfRun(arguments, places);
    QString path = arguments.limitsPath;
    if (path.isEmpty()) {
        path = LimitsFileOf(LoadSettings(settingsPlaces), settingsPlaces);
        // A missing settings limits file is made with the defaults; if that fails, the failure is
        // told and the limits are read from the path anyway.
        if (QString why; !MakeLimitsFileIfMissing(path, why))
            err << "vornak-decode: cannot make the limits file " << path << ": " << why << '\n';
    } else if (!QFile::exists(path)) {
        err << "vornak-decode: there is no limits file " << path << '\n';
    }
    Limits limits = ReadLimits(path);
    for (const LimitsProblem& problem : limits.problems)
        err << "vornak-decode: " << problem.Text() << '\n';
    return limits;
}

std::unique_ptr<DecoderLimits> DecoderLimits::Start(const DecodeArguments& arguments, const ProgramPlaces& places, bool appending,
                                                    QTextStream& err)
{
    if (!arguments.Judges())
        return nullptr;
    const Limits limits = Read(arguments, places, err);
    std::unique_ptr<DecoderLimits> made(new DecoderLimits(limits, arguments.failOnAlarm, err));
    if (arguments.alarmsPath.isEmpty())
        return made;
    // Each line as it comes while frames arrive live; a file's in blocks, flushed at the end.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | (arguments.host.isEmpty() ? QIODevice::NotOpen : QIODevice::Unbuffered)
                                   | (appending ? QIODevice::Append : QIODevice::Truncate);
    // The "-" argument sends alarm lines to standard error, not to a file of that name.
    const bool opened = arguments.alarmsPath == STANDARD_INPUT ? made->alarmsFile_.open(stderr, mode)
                                                             : (made->alarmsFile_.setFileName(arguments.alarmsPath), made->alarmsFile_.open(mode));
    if (!opened) {
        err << "vornak-decode: cannot write " << arguments.alarmsPath << ": " << made->alarmsFile_.errorString() << '\n';
        // The object is still returned so the caller can check IsReady and end the run with status
        // 1.
        made->ready_ = false;
        return made;
    }
    made->lines_ = std::make_unique<AlarmLineWriter>(made->alarmsFile_);
    made->sink_.AddSink(*made->lines_);
    return made;
}

DecoderLimits::DecoderLimits(const Limits& limits, bool failOnAlarm, QTextStream& err)
    : sink_(limits.fields), failOnAlarm_(failOnAlarm), err_(err)
{
    sink_.AddSink(*this);
}

void DecoderLimits::Alarm(const AlarmChange& change)
{
    // Stays true once set: a change that ends a red alarm never clears it.
    sawRed_ = sawRed_ || (change.state != AlarmChange::State::End && change.severity == Severity::Red);
}

int DecoderLimits::Finish(int status)
{
    if (lines_) {
        QString failure = lines_->FirstFailure();
        if (!alarmsFile_.flush() && failure.isEmpty())
            failure = alarmsFile_.errorString();
        if (!failure.isEmpty()) {
            err_ << "vornak-decode: cannot write " << alarmsFile_.fileName() << ": " << failure << '\n';
            // A write failure raises only a status of 0 to 1; any worse status already given is
            // kept.
            status = status == 0 ? 1 : status;
        }
    }
    return failOnAlarm_ && sawRed_ ? RED_ALARM_STATUS : status;
}
