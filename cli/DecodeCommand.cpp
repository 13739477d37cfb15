#include "cli/DecodeCommand.h"

#include <algorithm>

#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QTextStream>

#include "cli/CsvStreamHost.h"
#include "cli/DecodeArguments.h"
#include "core/BeaconDecoder.h"
#include "core/ByteConversions.h"
#include "core/Telemetry.h"
#include "sources/ImportBatch.h"
#include "sources/KissFileImport.h"
#include "sources/SatnogsImport.h"

namespace {

constexpr int BEACON_LENGTH = 58;

bool isHexText(const QString& text)
{
    static const QString digits = QStringLiteral("0123456789abcdefABCDEF");
    return std::all_of(text.begin(), text.end(), [](QChar c) { return digits.contains(c); });
}

// Stores the frame at indices 1..58, where a KISS source would put it too.
bool storeHexFrame(Telemetry& telemetry, const QString& hex)
{
    if (hex.size() != 2 * BEACON_LENGTH || !isHexText(hex))
        return false;
    for (int k = 0; k < BEACON_LENGTH; ++k)
        telemetry.FrameBytes.Store(k + 1, static_cast<std::uint8_t>(HexToLong(QStringView(hex).sliced(2 * k, 2))));
    return true;
}

int decodeHexFrames(const QStringList& frames, Telemetry& telemetry, CsvStreamHost& host, QTextStream& err)
{
    int status = 0;
    for (const QString& hex : frames) {
        if (!storeHexFrame(telemetry, hex)) {
            err << "vornak-decode: not a 58-byte frame in hexadecimal: " << hex << '\n';
            status = 1;
            continue;
        }
        DecodeBeacon(telemetry, host.Listener());
        host.RecordDecoded(telemetry.Store.RecordCount());
    }
    return status;
}

// The output named among the inputs would replace that input when the run ends.
bool isAnInput(const QString& output, const QStringList& inputs)
{
    const QString target = QFileInfo(output).canonicalFilePath();
    return !target.isEmpty() && std::any_of(inputs.begin(), inputs.end(), [&](const QString& input) {
        return QFileInfo(input).canonicalFilePath() == target;
    });
}

bool isSatnogsExport(InputFormat format, const QString& path)
{
    return format == InputFormat::Satnogs || (format == InputFormat::Auto && HasSatnogsName(path));
}

// One telemetry state for the whole run, so a file's first frames carry the reception
// time that the file before it left.
int decodeFiles(const DecodeArguments& arguments, Telemetry& telemetry, CsvStreamHost& host, QTextStream& err)
{
    int status = 0;
    for (const QString& path : arguments.items) {
        const QString unreadable = isSatnogsExport(arguments.format, path)
                                       ? ImportSatnogsCsv(path, telemetry, host)
                                       : ImportKissFile(path, telemetry, host);
        if (!unreadable.isEmpty()) {
            err << "vornak-decode: cannot read " << path << ": " << unreadable << '\n';
            status = 1;
        }
    }
    return status;
}

} // namespace

int RunDecodeCommand(const QStringList& arguments, QIODevice& out, QTextStream& err)
{
    const DecodeArguments parsed = ParseDecodeArguments(arguments);
    if (!parsed.error.isEmpty()) {
        err << "vornak-decode: " << parsed.error << "\n\n" << kDecodeUsage;
        return 2;
    }
    if (parsed.action == DecodeArguments::Action::Help) {
        out.write(kDecodeUsage);
        return 0;
    }
    if (parsed.action == DecodeArguments::Action::Version) {
        out.write("vornak-decode " VORNAK_VERSION "\n");
        return 0;
    }

    const bool toFile = !parsed.outputPath.isEmpty();
    if (toFile && parsed.action == DecodeArguments::Action::Files && isAnInput(parsed.outputPath, parsed.items)) {
        err << "vornak-decode: " << parsed.outputPath << " is one of the input files; choose another output file\n";
        return 2;
    }

    // A named output file appears only complete, when the run has written all of it.
    QSaveFile file(parsed.outputPath);
    const QString outputName = toFile ? parsed.outputPath : QStringLiteral("standard output");
    if (toFile && !file.open(QIODevice::WriteOnly)) {
        err << "vornak-decode: cannot write " << outputName << ": " << file.errorString() << '\n';
        return 1;
    }

    Telemetry telemetry;
    CsvStreamHost host(telemetry, toFile ? static_cast<QIODevice&>(file) : out);
    const int status = parsed.action == DecodeArguments::Action::Hex
        ? decodeHexFrames(parsed.items, telemetry, host, err)
        : decodeFiles(parsed, telemetry, host, err);
    if (!host.Flush() || (toFile && !file.commit())) {
        err << "vornak-decode: cannot write " << outputName << ": "
            << (toFile ? file.errorString() : out.errorString()) << '\n';
        return 1;
    }
    return status;
}
