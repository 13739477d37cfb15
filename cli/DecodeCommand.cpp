#include "cli/DecodeCommand.h"

#include <algorithm>

#include <QIODevice>
#include <QTextStream>

#include "core/BeaconDecoder.h"
#include "core/ByteConversions.h"
#include "core/Telemetry.h"
#include "export/CsvTable.h"

namespace {

constexpr int BEACON_LENGTH = 58;

const char kUsage[] =
    "Usage: vornak-decode --hex HEX...\n"
    "Decodes VORNAK beacon frames and writes them as a semicolon-separated table.\n"
    "\n"
    "  --hex HEX...   each HEX is one 58-byte beacon frame as 116 hexadecimal digits\n"
    "  --help         show this help\n"
    "  --version      show the version\n";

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

} // namespace

int RunDecodeCommand(const QStringList& arguments, QIODevice& out, QTextStream& err)
{
    if (arguments.contains(QStringLiteral("--help"))) {
        out.write(kUsage);
        return 0;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        out.write("vornak-decode " VORNAK_VERSION "\n");
        return 0;
    }
    if (arguments.size() < 2 || arguments.front() != QStringLiteral("--hex")) {
        err << kUsage;
        return 2;
    }

    Telemetry telemetry;
    int status = 0;
    WriteCsvHeader(out);
    for (const QString& hex : arguments.sliced(1)) {
        if (!storeHexFrame(telemetry, hex)) {
            err << "vornak-decode: not a 58-byte frame in hexadecimal: " << hex << '\n';
            status = 1;
            continue;
        }
        DecodeBeacon(telemetry);
        WriteCsvRecord(out, telemetry.Store.Record(telemetry.Store.RecordCount()));
    }
    return status;
}
