/*
 * Runs a decode run's sharing and keeps the error stream told of it. Start decides whether the run
 * shares, then builds the object whether or not sharing started, so that a failure is repeated by
 * the minutely report. A clock timer that restarts itself calls report(). The destructor tells the
 * unshared counts, flushes the queue and reports a last time. WaitUntilShared runs a nested event
 * loop until the sharer has nothing waiting or a deadline passes.
 */
#include "cli/DecoderSharing.h"

#include <QEventLoop>
#include <QTextStream>

#include "cli/DecodeArguments.h"
#include "cli/RunSettings.h"
#include "config/ProgramPlaces.h"
#include "config/Settings.h"
#include "sharing/SidsStation.h"

std::unique_ptr<DecoderSharing> DecoderSharing::Start(const DecodeArguments& arguments, const ProgramPlaces& places,
                                                      QTextStream& err, Clock& clock)
{
    // The config file is consulted only for --connect with a --config path; a run with neither
    // that nor --share loads no settings.
    const bool byConfig = arguments.action == DecodeArguments::Action::Connect && !arguments.configPath.isEmpty();
    if (!arguments.share && !byConfig)
        return nullptr;
    const ProgramPlaces settingsPlaces = SettingsPlacesOfRun(arguments, places);
    const SharingSettings settings = LoadSettings(settingsPlaces).Sharing;
    // --share alone is enough; otherwise the settings' SHARE must be on.
    if (!arguments.share && !settings.Share)
        return nullptr;
    QString why;
    std::optional<RunningSharing> running = StartSharing(settings, places.captureFolder, why);
    if (!running)
        err << "vornak-decode: sharing does not start: " << why << Qt::endl;
    else if (const QString warning = PlainHttpWarning(QUrl(settings.Url)); !warning.isEmpty())
        err << "vornak-decode: " << warning << Qt::endl;
    // Built even when `running` is empty: `why` then holds the reason that report() repeats every
    // minute.
    return std::unique_ptr<DecoderSharing>(new DecoderSharing(std::move(running), why, err, clock));
}

DecoderSharing::DecoderSharing(std::optional<RunningSharing> running, QString notStarted, QTextStream& err, Clock& clock)
    : running_(std::move(running)), notStarted_(std::move(notStarted)), err_(err), clock_(clock),
      reports_(clock.MakeTimer([this] {
          // The timer is started again each time it fires, so reports come every
          // REPORT_INTERVAL_MS until the object goes.
          report();
          reports_->Start(REPORT_INTERVAL_MS);
      }))
{
    if (running_) {
        connect(running_->sharer.get(), &SidsSharer::Problem, this, [this](const QString& message) {
            err_ << "vornak-decode: " << message << Qt::endl;
        });
    }
    reports_->Start(REPORT_INTERVAL_MS);
}

DecoderSharing::~DecoderSharing()
{
    if (running_) {
        if (const qint64 withoutTime = running_->sharer->WithoutTime(); withoutTime > 0)
            err_ << "vornak-decode: " << withoutTime << " frames without a reception time were not shared" << Qt::endl;
        // The queue is flushed before the unrecorded count is read, so the count includes what
        // this last flush could not record.
        running_->queue->Flush();
        if (const qint64 unrecorded = running_->sharer->SharedButNotRecorded(); unrecorded > 0)
            err_ << "vornak-decode: " << unrecorded << " frames were shared, but the queue on the full disk could not record it: "
                 << "they will be sent again at the next start" << Qt::endl;
        // The final state line, after the counts above.
        report();
    }
}

void DecoderSharing::report()
{
    if (running_)
        err_ << "vornak-decode: " << running_->sharer->StateText() << Qt::endl;
    else
        err_ << "vornak-decode: not sharing: " << notStarted_ << Qt::endl;
}

bool DecoderSharing::WaitUntilShared(qint64 seconds)
{
    // Precondition: sharing is running, since running_ is dereferenced unchecked.
    SidsSharer& sharer = *running_->sharer;
    if (sharer.Waiting() == 0)
        return true;
    QEventLoop loop;
    // The loop ends as soon as a state change leaves nothing waiting.
    connect(&sharer, &SidsSharer::StateChanged, &loop, [&] {
        if (sharer.Waiting() == 0)
            loop.quit();
    });
    // A timer may end its wait early (Qt's wait at most about 24 days): it is started again
    // for the rest.
    const qint64 end = clock_.SteadyMs() + seconds * 1000;
    std::unique_ptr<ClockTimer> deadline;
    // `deadline` is declared before the lambda so the lambda can restart it. For example, with
    // 3,000,000 s (about 35 days), a timer that fires near 24 days finds time left and starts
    // again for the rest.
    deadline = clock_.MakeTimer([&] {
        if (const qint64 left = end - clock_.SteadyMs(); left > 0)
            deadline->Start(left);
        else
            loop.quit();
    });
    deadline->Start(seconds * 1000);
    loop.exec();
    // Checked again after the loop, whichever way it ended.
    return sharer.Waiting() == 0;
}
