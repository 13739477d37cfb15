#include "sources/SatnogsImport.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>

#include "core/BeaconDecoder.h"
#include "core/ByteConversions.h"
#include "core/Telemetry.h"
#include "sources/FrameSourceHost.h"
#include "sources/WholeFile.h"

namespace {

constexpr qsizetype RX_TIME_LENGTH = 19;
constexpr qsizetype HEX_START = 20;  // the 21st character; the 20th is a separator
constexpr qsizetype BEACON_LENGTH = 58;
constexpr qsizetype PROGRESS_STEP = 100;

// The non-empty lines of an export from its last to its first, as views into its bytes.
// A line ends at LF, and a CR before that LF is not part of it; the last line may have
// no end.
class LinesFromTheEnd {
public:
    explicit LinesFromTheEnd(QByteArrayView bytes) : bytes_(bytes), end_(bytes.size()) {}

    std::optional<QByteArrayView> Next()
    {
        while (end_ >= 0) {
            const qsizetype start = end_ == 0 ? 0 : bytes_.lastIndexOf('\n', end_ - 1) + 1;
            qsizetype contentEnd = end_;
            if (terminated_ && contentEnd > start && bytes_[contentEnd - 1] == '\r')
                --contentEnd;
            const QByteArrayView line = bytes_.sliced(start, contentEnd - start);
            end_ = start - 1;  // the LF before this line; -1 when it was the first
            terminated_ = true;
            if (!line.isEmpty())
                return line;
        }
        return std::nullopt;
    }

private:
    QByteArrayView bytes_;
    qsizetype end_;
    bool terminated_ = false;
};

// Every line of the file from its last to its first, each with whether it is kept: a line
// equal to the one before it in the file is a repeat.
template <typename Visit>
bool forEachLineFromTheEnd(QByteArrayView bytes, Visit visit)
{
    LinesFromTheEnd lines(bytes);
    std::optional<QByteArrayView> before = lines.Next();
    while (before) {
        const QByteArrayView line = *before;
        before = lines.Next();
        if (!visit(line, !before || *before != line))
            return false;
    }
    return true;
}

void decodeLine(QByteArrayView line, Telemetry& telemetry, FrameSourceHost& host)
{
    telemetry.RxTimeText = QString::fromLatin1(line.first(std::min(line.size(), RX_TIME_LENGTH)));

    const QByteArrayView hex = line.size() > HEX_START ? line.sliced(HEX_START) : QByteArrayView();
    const qsizetype n = (hex.size() + 1) / 2;
    const qsizetype stored = std::min<qsizetype>(n, FrameBuffer::Size - 1);
    for (qsizetype k = 1; k <= stored; ++k) {
        const qsizetype at = 2 * (k - 1);
        telemetry.FrameBytes.Store(static_cast<int>(k), HexPairToByte(hex.sliced(at, std::min<qsizetype>(2, hex.size() - at))));
    }

    if (host.KeepsLog())
        host.AppendLog(telemetry.RxTimeText + QStringLiteral(" | ") + QString::number(n));
    if (n != BEACON_LENGTH)
        return;
    try {
        DecodeBeacon(telemetry, host.Listener());
        host.RecordDecoded(telemetry.Store.RecordCount());
    } catch (const std::exception&) {
        // The line's record is abandoned; the next line goes on.
    }
}

// The line nearest the end of the file becomes the first record. False when a yield
// ended the import.
bool decodeLines(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host)
{
    qsizetype lineCount = 0;
    qsizetype keptCount = 0;
    forEachLineFromTheEnd(bytes, [&](QByteArrayView, bool kept) {
        ++lineCount;
        keptCount += kept ? 1 : 0;
        return true;
    });
    host.AppendLog(QStringLiteral("records from SatNOGS: ") + QString::number(lineCount));
    host.AppendLog(QStringLiteral("after removing duplicates: ") + QString::number(keptCount));

    qsizetype index = keptCount;  // the kept line's number in file order
    return forEachLineFromTheEnd(bytes, [&](QByteArrayView line, bool kept) {
        if (!kept)
            return true;
        if (index % PROGRESS_STEP == 0) {
            host.SetProgress(QString::number(index));
            if (!host.Yield())
                return false;
        }
        --index;
        decodeLine(line, telemetry, host);
        return true;
    });
}

// The bytes are read after the first yield, so a file is never held across it in vain.
template <typename ReadBytes>
void runImport(ReadBytes readBytes, Telemetry& telemetry, FrameSourceHost& host)
{
    host.SetBusy(true);
    if (!host.Yield() || !decodeLines(readBytes(), telemetry, host))
        return;
    host.SetBusy(false);
    host.SelectFirstField();
}

} // namespace

QString ImportSatnogsCsv(const QString& path, Telemetry& telemetry, FrameSourceHost& host)
{
    WholeFile file;
    runImport([&] {
        file = ReadWholeFile(path);
        return QByteArrayView(file.bytes);
    }, telemetry, host);
    return file.error;
}

void ImportSatnogsBytes(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host)
{
    runImport([bytes] { return bytes; }, telemetry, host);
}
