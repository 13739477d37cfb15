#include "cli/DecodeCommand.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTextStream>

#include "archive/ArchiveTarget.h"
#include "archive/TeamOutbox.h"
#include "cli/DecodeArguments.h"
#include "cli/DecoderArchive.h"
#include "cli/DecoderLimits.h"
#include "cli/DecoderMqtt.h"
#include "cli/DecoderSharing.h"
#include "cli/FollowService.h"
#include "cli/JournalMessages.h"
#include "cli/KissFollower.h"
#include "cli/LostRecordReport.h"
#include "cli/OrbitCommands.h"
#include "cli/PassList.h"
#include "cli/RecheckLimits.h"
#include "cli/OutputFile.h"
#include "cli/RecordByRecord.h"
#include "cli/RunOrbit.h"
#include "cli/SatnogsDbFetch.h"
#include "cli/StationArguments.h"
#include "cli/StopSignals.h"
#include "config/ProgramPlaces.h"
#include "core/ByteConversions.h"
#include "core/FieldTexts.h"
#include "core/RecordPipeline.h"
#include "export/OutputNames.h"
#include "export/RecordWriter.h"
#include "sources/ImportBatch.h"
#include "sources/KissFileImport.h"
#include "sources/SatnogsImport.h"

namespace {

bool isHexText(const QString& text)
{
    static const QString digits = QStringLiteral("0123456789abcdefABCDEF");
    return std::all_of(text.begin(), text.end(), [](QChar c) { return digits.contains(c); });
}

int decodeHexFrames(const QStringList& frames, RecordPipeline& pipeline, QTextStream& err)
{
    int status = 0;
    for (const QString& hex : frames) {
        if (hex.size() != 2 * BeaconFormat::FRAME_LENGTH || !isHexText(hex)) {
            err << "vornak-decode: not a " << BeaconFormat::FRAME_LENGTH << "-byte frame in hexadecimal: " << hex << '\n';
            status = 1;
            continue;
        }
        QByteArray frame(BeaconFormat::FRAME_LENGTH, Qt::Uninitialized);
        for (int k = 0; k < BeaconFormat::FRAME_LENGTH; ++k)
            frame[k] = static_cast<char>(HexToLong(QStringView(hex).sliced(2 * k, 2)));
        pipeline.Frame(frame);
    }
    return status;
}

// Standard input as it comes: what is there, waiting only when nothing is.
qint64 readStandardInput(char* buffer, qint64 capacity)
{
    ssize_t length;
    do {
        length = ::read(STDIN_FILENO, buffer, static_cast<size_t>(capacity));
    } while (length < 0 && errno == EINTR);
    return length;
}

QString importStandardInput(ImportFormat format, RecordPipeline& pipeline, RecordWriter& writer, const LocaleText& locale,
                           const Progress& goOn)
{
    if (format == ImportFormat::Satnogs)
        return ImportSatnogsStream(readStandardInput, pipeline, goOn);
    // What has been decoded is written out before waiting for more.
    return ImportKissStream([&writer](char* buffer, qint64 capacity) {
        writer.Flush();
        return readStandardInput(buffer, capacity);
    }, 0, pipeline, locale, goOn);
}

// One pipeline for the whole run, so a file's first frames carry the reception time that
// the file before it left.
int decodeFiles(const DecodeArguments& arguments, RecordPipeline& pipeline, RecordWriter& writer, const LocaleText& locale,
                DecoderArchive* archive, QTextStream& err)
{
    int status = 0;
    // A run whose archive has given up stops: it would archive nothing more.
    const Progress goOn = [archive](qint64, qint64) { return !archive || archive->Takes(); };
    for (const QString& path : arguments.items) {
        if (archive)
            archive->ReadingFile(IsSatnogsExport(arguments.format, path) ? ReceptionSource::SatnogsExport : ReceptionSource::KissFile,
                                 path == STANDARD_INPUT ? QStringLiteral("standard input") : path);
        const QString name = path == STANDARD_INPUT ? QStringLiteral("standard input") : path;
        const QString unreadable = path == STANDARD_INPUT ? importStandardInput(arguments.format, pipeline, writer, locale, goOn)
                                                          : ImportFile(path, arguments.format, pipeline, locale, goOn);
        if (!unreadable.isEmpty()) {
            err << "vornak-decode: cannot read " << name << ": " << unreadable << '\n';
            status = 1;
        }
        if (!goOn(0, 0)) {
            err << "vornak-decode: stopped in " << name << ": the archive takes no more records; the output holds those decoded until then\n";
            return 1;
        }
    }
    return status;
}

// What JSON Lines tells of the orbit; --tle's sets are kept in the archive first, so that it
// places what it archives from them. None, told, where they cannot be used.
std::optional<std::shared_ptr<const OrbitContext>> orbitOfRun(const DecodeArguments& parsed, const ProgramPlaces& places,
                                                              QTextStream& err)
{
    if (!parsed.tlePath.isEmpty() && !parsed.archive.isEmpty() && StoreTleFile(parsed, places, err) != 0)
        return std::nullopt;
    if (parsed.output != RecordFormat::JsonLines)
        return std::shared_ptr<const OrbitContext>();
    // The archive holds --tle's sets by now: the file is not read, nor its problems told, twice.
    DecodeArguments setsFrom = parsed;
    if (!parsed.archive.isEmpty())
        setsFrom.tlePath.clear();
    std::optional<OrbitContext> context = RunOrbitContext(setsFrom, places, err);
    if (!context)
        return std::nullopt;
    return std::make_shared<const OrbitContext>(std::move(*context));
}

// The archive keeps the alarms and events with the records that cause them.
void keepJudgements(DecoderLimits* limits, DecoderArchive* archive)
{
    if (limits && archive)
        limits->Sink().AddSink(archive->Sink());
}

// Records, and alarms where the run judges, to the broker.
void publish(DecoderMqtt* mqtt, RecordPipeline& pipeline, DecoderLimits* limits)
{
    if (!mqtt)
        return;
    pipeline.AddSink(mqtt->Sink());
    if (limits)
        limits->Sink().AddSink(mqtt->Sink());
}

ProgramPlaces programPlaces()
{
    return ProgramPlaces::For(QCoreApplication::applicationDirPath());
}

// Every archived frame at its first reception, through the pipeline like a decoded file's.
int readArchive(const DecodeArguments& parsed, RecordPipeline& pipeline, QTextStream& err)
{
    const ArchiveTarget target = ArchiveTargetNamed(parsed.fromArchive);
    const std::unique_ptr<Archive> archive = MakeArchive(target, {});
    QString why;
    // Reading makes no archive where there is none.
    if (target.kind == ArchiveTarget::Kind::Sqlite && !QFileInfo(target.location).isFile()) {
        err << "vornak-decode: cannot read the archive " << archive->Name() << ": there is no such file\n";
        return 1;
    }
    const auto frame = [](const TelemetryRecord& record) {
        return QByteArrayView(reinterpret_cast<const char*>(record.frame.data()), BeaconFormat::FRAME_LENGTH);
    };
    if (archive->Open(why)
        && archive->ReadFirstReceptions({parsed.sinceMs, parsed.untilMs},
                                        [&](const TelemetryRecord& record) { pipeline.Frame(frame(record), record.reception); }, why))
        return 0;
    err << "vornak-decode: cannot read the archive " << archive->Name() << ": " << why << '\n';
    return 1;
}

// Every record waiting in the program's own archive goes to the team archive, whatever name
// it was kept under: status 0 when none waits any more, 1 when the team archive refuses
// them or the program's archive cannot be read, 3 while the team archive cannot be reached.
int syncArchive(const DecodeArguments& parsed, QTextStream& err)
{
    const ArchiveTarget target = ArchiveTargetNamed(parsed.archive);
    const QString localFile = LocalArchiveFile(programPlaces());
    if (!target.IsTeam() || !QFileInfo::exists(localFile)) {
        err << "vornak-decode: nothing waits for " << ArchiveName(target) << '\n';
        return 0;
    }
    // A signal ends the run where it is: each batch is copied whole or not at all.
    const ArchiveHooks hooks{{}, [&err](const QString& notice) {
        err << "vornak-decode: the team archive says: " << notice << '\n';
    }, nullptr};
    TeamOutbox outbox(localFile, hooks);
    const std::unique_ptr<Archive> team = MakeArchive(target, hooks);
    QString why;
    TeamOutbox::Copy copy;
    const bool reached = team->Open(why);
    if (reached)
        copy = outbox.CopyTo(*team, {}, why);
    else if (QString unread; !outbox.CountWaiting(copy.waiting, unread))
        copy.end = TeamOutbox::Copy::End::OutboxFailed;
    err << "vornak-decode: copied " << copy.copied << " records to " << team->Name() << "; " << copy.waiting << " wait in "
        << localFile << '\n';
    if (reached && copy.end == TeamOutbox::Copy::End::OutboxFailed) {
        err << "vornak-decode: cannot read " << localFile << ": " << why << '\n';
        return 1;
    }
    if (copy.waiting == 0)
        return 0;
    const bool refused = team->Refused();
    err << "vornak-decode: " << copy.waiting << " records wait for the team archive " << team->Name()
        << (refused ? ", which refuses them: " : !reached || copy.end == TeamOutbox::Copy::End::TeamFailed ? ", which cannot be reached: " : ": ")
        << why << '\n';
    return refused ? 1 : DecoderArchive::WAITING_STATUS;
}

// The output named among the inputs would replace that input when the run ends.
bool isAnInput(const QString& output, const QStringList& inputs)
{
    return QFileInfo::exists(output) && IsOneOf(output, inputs);
}

// Files, frames and the archive's: a named output file appears only complete, when the run
// has written all of it; a device or FIFO is written as the run goes.
int decodeToEnd(const DecodeArguments& parsed, QIODevice& out, QTextStream& err)
{
    const bool toFile = !parsed.outputPath.isEmpty();
    if (toFile && parsed.action == DecodeArguments::Action::Files && isAnInput(parsed.outputPath, parsed.items)) {
        err << "vornak-decode: " << parsed.outputPath << " is one of the input files; choose another output file\n";
        return 2;
    }
    OutputFile file(parsed.outputPath);
    const QString outputName = toFile ? parsed.outputPath : QStringLiteral("standard output");
    if (toFile && !file.Open()) {
        err << "vornak-decode: cannot write " << outputName << ": " << file.ErrorString() << '\n';
        return 1;
    }

    const std::optional<std::shared_ptr<const OrbitContext>> orbit = orbitOfRun(parsed, programPlaces(), err);
    if (!orbit)
        return 1;
    const LocaleText locale = LocaleText::System();
    const FieldTexts texts(locale);
    const std::unique_ptr<RecordWriter> writer = MakeRecordWriter(parsed.output, toFile ? file.Device() : out, texts, *orbit);
    writer->Start();
    RecordPipeline pipeline;
    pipeline.AddSink(*writer);
    std::unique_ptr<DecoderSharing> sharing;
    if (parsed.share) {
        sharing = DecoderSharing::Start(parsed, programPlaces(), err);
        if (!sharing->IsRunning())
            return 1;
        pipeline.AddSink(sharing->Sharer());
    }
    // Judged before the archive takes a record, which keeps what the judgement tells.
    const std::unique_ptr<DecoderLimits> limits = DecoderLimits::Start(parsed, programPlaces(), false, err);
    if (limits && !limits->IsReady())
        return 1;
    if (limits)
        pipeline.AddSink(limits->Sink());
    const std::unique_ptr<DecoderArchive> archive =
        DecoderArchive::Start(parsed, programPlaces(), ReceptionSource::KissFile, {}, err);
    keepJudgements(limits.get(), archive.get());
    if (archive)
        pipeline.AddSink(archive->Sink());
    const std::unique_ptr<DecoderMqtt> mqtt = DecoderMqtt::Start(parsed, programPlaces(), texts, *orbit, err);
    if (mqtt && !mqtt->IsRunning())
        return 1;
    publish(mqtt.get(), pipeline, limits.get());
    using Action = DecodeArguments::Action;
    int status = parsed.action == Action::Hex           ? decodeHexFrames(parsed.items, pipeline, err)
               : parsed.action == Action::FromArchive ? readArchive(parsed, pipeline, err)
                                                      : decodeFiles(parsed, pipeline, *writer, locale, archive.get(), err);
    if (archive)
        status = WorseStatus(status, archive->Finish());
    if (mqtt)
        status = WorseStatus(status, mqtt->Finish());
    if (const QString problem = writer->End(); !problem.isEmpty() || (toFile && !file.Commit())) {
        err << "vornak-decode: cannot write " << outputName << ": " << (problem.isEmpty() ? file.ErrorString() : problem) << '\n';
        status = 1;
    } else if (sharing && !sharing->WaitUntilShared(parsed.waitSeconds)) {
        status = 3;
    }
    return limits ? limits->Finish(status) : status;
}

// A KISS server, until SIGINT or SIGTERM or, with --once, its first drop (status 1). Every
// record is written as soon as it is decoded; a named output file is appended to. A record
// that cannot be written is told and lost alone, the following goes on, and the run ends
// with status 1.
int follow(const DecodeArguments& parsed, QIODevice& out, QTextStream& standardError)
{
    JournalMessages messages(standardError);
    QTextStream& err = messages.Stream();
    QFile file(parsed.outputPath);
    const bool toFile = !parsed.outputPath.isEmpty();
    const QString outputName = toFile ? parsed.outputPath : QStringLiteral("standard output");
    if (toFile && !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        err << "vornak-decode: cannot write " << outputName << ": " << file.errorString() << '\n';
        return 1;
    }
    QIODevice& output = toFile ? static_cast<QIODevice&>(file) : out;

    const std::optional<std::shared_ptr<const OrbitContext>> orbit = orbitOfRun(parsed, programPlaces(), err);
    if (!orbit)
        return 1;
    const FieldTexts texts(LocaleText::System());
    const std::unique_ptr<RecordWriter> writer = MakeRecordWriter(parsed.output, output, texts, *orbit);
    if (!toFile || file.size() == 0)
        writer->Start();
    if (const QString why = writer->Flush(); !why.isEmpty()) {
        err << "vornak-decode: cannot write " << outputName << ": " << why << '\n';
        return 1;
    }
    LostRecordReport lost(outputName, err);
    RecordByRecord recordByRecord(*writer, lost);
    RecordPipeline pipeline;
    pipeline.AddSink(recordByRecord);
    const std::unique_ptr<DecoderLimits> limits = DecoderLimits::Start(parsed, programPlaces(), true, err);
    if (limits && !limits->IsReady())
        return 1;
    if (limits)
        pipeline.AddSink(limits->Sink());
    const std::unique_ptr<DecoderArchive> archive = DecoderArchive::Start(
        parsed, programPlaces(), ReceptionSource::Live, QStringLiteral("%1:%2").arg(parsed.host).arg(parsed.port), err);
    keepJudgements(limits.get(), archive.get());
    if (archive)
        pipeline.AddSink(archive->Sink());
    const std::unique_ptr<DecoderMqtt> mqtt = DecoderMqtt::Start(parsed, programPlaces(), texts, *orbit, err);
    if (mqtt && !mqtt->IsRunning())
        return 1;
    publish(mqtt.get(), pipeline, limits.get());
    // Sharing that cannot start is told, and following goes on without it.
    const std::unique_ptr<DecoderSharing> sharing = DecoderSharing::Start(parsed, programPlaces(), err);
    if (sharing && sharing->IsRunning())
        pipeline.AddSink(sharing->Sharer());
    KissFollower follower(pipeline, parsed.host, parsed.port, parsed.dailyLogFolder, parsed.once, err);
    StopSignals stop;
    int status = 0;
    QObject::connect(&stop, &StopSignals::Stopped, [] { QCoreApplication::exit(0); });
    QObject::connect(&follower, &KissFollower::Ended, [&status](int ended) {
        status = ended;
        QCoreApplication::exit(ended);
    });
    // An archive that has given up ends the run: it would archive nothing more.
    if (archive)
        QObject::connect(&archive->Writer(), &ArchiveWriter::StateChanged, [](const ArchiveState& state) {
            if (state.writing == ArchiveState::Writing::GaveUp)
                QCoreApplication::exit(1);
        });
    follower.Start();
    std::unique_ptr<FollowService> service =
        FollowService::ForThisProcess(follower, pipeline, archive.get(), sharing.get(), mqtt ? &mqtt->Publisher() : nullptr);
    QCoreApplication::exec();
    service.reset();  // stopping: systemd stops watching before the archive's last batches
    lost.TellTotal();
    if (archive)
        status = WorseStatus(status, archive->Finish());
    if (mqtt)
        status = WorseStatus(status, mqtt->Finish());
    status = lost.LostCount() > 0 ? WorseStatus(status, 1) : status;
    return limits ? limits->Finish(status) : status;
}

} // namespace

int RunDecodeCommand(const QStringList& arguments, QIODevice& out, QTextStream& err)
{
    const StationArguments station = ExpandStationArguments(arguments, programPlaces());
    if (!station.error.isEmpty()) {
        err << "vornak-decode: " << station.error << '\n';
        return 2;
    }
    const DecodeArguments parsed = ParseDecodeArguments(station.arguments);
    if (!parsed.error.isEmpty()) {
        err << "vornak-decode: " << parsed.error << "\n\n" << DECODE_USAGE;
        return 2;
    }
    switch (parsed.action) {
    case DecodeArguments::Action::Help:
        out.write(DECODE_USAGE);
        return 0;
    case DecodeArguments::Action::Version:
        out.write("vornak-decode " VORNAK_VERSION "\n");
        return 0;
    case DecodeArguments::Action::Connect:
        return follow(parsed, out, err);
    case DecodeArguments::Action::SyncArchive:
        return syncArchive(parsed, err);
    case DecodeArguments::Action::FetchSatnogs:
        return FetchFromSatnogsDb(parsed, programPlaces(), err);
    case DecodeArguments::Action::RecheckLimits:
        return RecheckLimits(parsed, programPlaces(), err);
    case DecodeArguments::Action::Passes:
        return ListPasses(parsed, programPlaces(), QDateTime::currentMSecsSinceEpoch(), out, err);
    case DecodeArguments::Action::StoreTle:
        return StoreTleFile(parsed, programPlaces(), err);
    case DecodeArguments::Action::FetchTle:
        return FetchTles(parsed, programPlaces(), err);
    case DecodeArguments::Action::UpdateOrbit:
        return UpdateOrbit(parsed, programPlaces(), err);
    case DecodeArguments::Action::FromArchive:
    case DecodeArguments::Action::Hex:
    case DecodeArguments::Action::Files:
        break;
    }
    return decodeToEnd(parsed, out, err);
}
