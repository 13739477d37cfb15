#include "cli/DecoderSharing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>

#include "cli/DecodeArguments.h"
#include "config/ProgramPlaces.h"
#include "config/Settings.h"
#include "core/Telemetry.h"
#include "core/time/TimeBase.h"

namespace {

constexpr int REPORT_INTERVAL_MS = 60000;
constexpr int BEACON_LENGTH = 58;

// The conf.ini of --config, or the program's own.
Settings stationSettings(const DecodeArguments& arguments)
{
    const ProgramPlaces places = ProgramPlaces::For(QCoreApplication::applicationDirPath());
    QFile file(arguments.configPath.isEmpty() ? places.settingsFile : arguments.configPath);
    return ParseSettings(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), places.pictureFolder);
}

} // namespace

bool DecoderSharing::Wanted(const DecodeArguments& arguments)
{
    if (arguments.share)
        return true;
    return arguments.action == DecodeArguments::Action::Connect && !arguments.configPath.isEmpty()
           && stationSettings(arguments).Sharing.Share;
}

std::unique_ptr<DecoderSharing> DecoderSharing::Start(const DecodeArguments& arguments, QTextStream& err)
{
    QString why;
    const std::optional<SidsStation> station = CheckedStation(stationSettings(arguments).Sharing, why);
    if (station) {
        const QString folder = ProgramPlaces::For(QCoreApplication::applicationDirPath()).captureFolder;
        auto queue = std::make_unique<ShareQueue>(folder + QStringLiteral("/vornak-sids-queue"));
        if (queue->Open(why))
            return std::unique_ptr<DecoderSharing>(new DecoderSharing(std::move(queue), *station, err));
    }
    err << "vornak-decode: sharing does not start: " << why << Qt::endl;
    return nullptr;
}

DecoderSharing::DecoderSharing(std::unique_ptr<ShareQueue> queue, const SidsStation& station, QTextStream& err)
    : queue_(std::move(queue)), sharer_(std::make_unique<SidsSharer>(station, *queue_)), err_(err)
{
    connect(sharer_.get(), &SidsSharer::Problem, this, [this](const QString& message) {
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
    err_ << "vornak-decode: " << sharer_->StateText() << Qt::endl;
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
    sharer_->Submit(frame, *received);
}

bool DecoderSharing::WaitUntilShared(int seconds)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(sharer_.get(), &SidsSharer::StateChanged, &loop, [&] {
        if (sharer_->Waiting() == 0)
            loop.quit();
    });
    if (sharer_->Waiting() > 0) {
        deadline.start(seconds * 1000);
        loop.exec();
    }
    return sharer_->Waiting() == 0;
}
