#include "cli/DecoderSharing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

#include "cli/DecodeArguments.h"
#include "config/ProgramPlaces.h"
#include "config/Settings.h"
#include "core/Telemetry.h"
#include "core/time/TimeBase.h"

namespace {

constexpr int REPORT_INTERVAL_MS = 60000;
constexpr int BEACON_LENGTH = 58;

} // namespace

std::unique_ptr<DecoderSharing> DecoderSharing::Start(const DecodeArguments& arguments, QTextStream& err)
{
    const bool byConfig = arguments.action == DecodeArguments::Action::Connect && !arguments.configPath.isEmpty();
    if (!arguments.share && !byConfig)
        return nullptr;
    ProgramPlaces places = ProgramPlaces::For(QCoreApplication::applicationDirPath());
    if (!arguments.configPath.isEmpty())
        places.settingsFile = arguments.configPath;
    const SharingSettings settings = LoadSettings(places).Sharing;
    if (!arguments.share && !settings.Share)
        return nullptr;
    QString why;
    std::optional<RunningSharing> running = StartSharing(settings, places.captureFolder, why);
    if (!running) {
        err << "vornak-decode: sharing does not start: " << why << Qt::endl;
        return nullptr;
    }
    return std::unique_ptr<DecoderSharing>(new DecoderSharing(std::move(*running), err));
}

DecoderSharing::DecoderSharing(RunningSharing running, QTextStream& err)
    : running_(std::move(running)), err_(err)
{
    connect(running_.sharer.get(), &SidsSharer::Problem, this, [this](const QString& message) {
        err_ << "vornak-decode: " << message << Qt::endl;
    });
    connect(&reports_, &QTimer::timeout, this, &DecoderSharing::report);
    reports_.start(REPORT_INTERVAL_MS);
}

DecoderSharing::~DecoderSharing()
{
    if (withoutTime_ > 0)
        err_ << "vornak-decode: " << withoutTime_ << " frames without a reception time were not shared" << Qt::endl;
    report();
}

void DecoderSharing::report()
{
    err_ << "vornak-decode: " << running_.sharer->StateText() << Qt::endl;
}

void DecoderSharing::SubmitRecorded(const Telemetry& telemetry)
{
    const std::optional<QDateTime> received = ReceptionTimeUtc(telemetry.RxTimeText);
    if (!received) {
        ++withoutTime_;
        return;
    }
    QByteArray frame(BEACON_LENGTH, Qt::Uninitialized);
    for (int k = 0; k < BEACON_LENGTH; ++k)
        frame[k] = static_cast<char>(telemetry.FrameBytes.GetByte(k + 1));
    running_.sharer->Submit(frame, *received);
}

bool DecoderSharing::WaitUntilShared(int seconds)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(running_.sharer.get(), &SidsSharer::StateChanged, &loop, [&] {
        if (running_.sharer->Waiting() == 0)
            loop.quit();
    });
    if (running_.sharer->Waiting() > 0) {
        deadline.start(seconds * 1000);
        loop.exec();
    }
    return running_.sharer->Waiting() == 0;
}
