#include "sources/SatnogsImport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>

#include <QFile>

#include "core/BeaconDecoder.h"
#include "core/ByteConversions.h"
#include "core/Telemetry.h"
#include "sources/FrameSourceHost.h"
#include "sources/InputFile.h"
#include "sources/LinesFromTheEnd.h"

namespace {

constexpr qsizetype RX_TIME_LENGTH = 19;
constexpr qsizetype HEX_START = 20;  // the 21st character; the 20th is a separator
constexpr qsizetype BEACON_LENGTH = 58;
constexpr qsizetype PROGRESS_STEP = 100;

// Every line of an export from its last to its first, each with whether it is kept: a
// line equal to the one before it in the file is a repeat. False when `visit` or reading
// ended it early.
template <typename Visit>
bool forEachLineFromTheEnd(qint64 size, const LinesFromTheEnd::ReadAt& read, Visit visit)
{
    LinesFromTheEnd lines(size, read);
    QByteArray line;
    std::optional<QByteArrayView> before = lines.Next();
    while (before) {
        line.resize(before->size());  // a copy: the next line may move the view's bytes
        std::copy_n(before->data(), before->size(), line.data());
        before = lines.Next();
        if (!visit(QByteArrayView(line), !before || *before != line))
            return false;
    }
    return !lines.Failed();
}

void decodeLine(QByteArrayView line, Telemetry& telemetry, FrameSourceHost& host)
{
    telemetry.RxTimeText = QString::fromLatin1(line.first(std::min(line.size(), RX_TIME_LENGTH)));

    const QByteArrayView hex = line.size() > HEX_START ? line.sliced(HEX_START) : QByteArrayView();
    const qsizetype n = (hex.size() + 1) / 2;
    std::array<std::uint8_t, FrameBuffer::Size - 1> bytes;
    const qsizetype stored = std::min<qsizetype>(n, bytes.size());
    HexPairsToBytes(hex.first(std::min(hex.size(), 2 * stored)), bytes);
    telemetry.FrameBytes.Store(1, std::span(bytes).first(static_cast<std::size_t>(stored)));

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
bool decodeLines(qint64 size, const LinesFromTheEnd::ReadAt& read, Telemetry& telemetry, FrameSourceHost& host)
{
    // The counts are for the log and the progress: a host that keeps neither is spared the
    // pass that makes them.
    qsizetype lineCount = 0;
    qsizetype keptCount = 0;
    if (host.KeepsLog()) {
        forEachLineFromTheEnd(size, read, [&](QByteArrayView, bool kept) {
            ++lineCount;
            keptCount += kept ? 1 : 0;
            return true;
        });
        host.AppendLog(QStringLiteral("records from SatNOGS: ") + QString::number(lineCount));
        host.AppendLog(QStringLiteral("after removing duplicates: ") + QString::number(keptCount));
    }

    qsizetype index = keptCount;  // the kept line's number in file order
    return forEachLineFromTheEnd(size, read, [&](QByteArrayView line, bool kept) {
        if (!kept)
            return true;
        if (host.KeepsLog() && index % PROGRESS_STEP == 0) {
            host.SetProgress(QString::number(index));
            if (!host.Yield())
                return false;
        }
        --index;
        decodeLine(line, telemetry, host);
        return true;
    });
}

// False when a yield ended the import; then nothing more is touched.
bool runImport(qint64 size, const LinesFromTheEnd::ReadAt& read, Telemetry& telemetry, FrameSourceHost& host)
{
    host.SetBusy(true);
    if (!host.Yield() || !decodeLines(size, read, telemetry, host))
        return false;
    host.SetBusy(false);
    host.SelectFirstField();
    return true;
}

} // namespace

QString ImportSatnogsCsv(const QString& path, Telemetry& telemetry, FrameSourceHost& host)
{
    QFile file;
    const QString why = OpenInput(file, path);
    const bool readable = why.isEmpty();
    // A pipe or FIFO has no end to read back from, and says its size is 0.
    if (readable && file.isSequential()) {
        const bool readFailed = !ImportSatnogsStream([&file](char* into, qint64 capacity) {
            return file.read(into, capacity);
        }, telemetry, host).isEmpty();
        return readFailed ? file.errorString() : QString();
    }
    bool readFailed = false;
    runImport(readable ? file.size() : 0, [&](qint64 from, char* into, qint64 length) {
        readFailed = !file.seek(from) || file.read(into, length) != length;
        return !readFailed;
    }, telemetry, host);
    return readFailed ? file.errorString() : why;
}

void ImportSatnogsBytes(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host)
{
    runImport(bytes.size(), [bytes](qint64 from, char* into, qint64 length) {
        std::copy_n(bytes.data() + from, length, into);
        return true;
    }, telemetry, host);
}

QString ImportSatnogsStream(const ReadBlock& read, Telemetry& telemetry, FrameSourceHost& host)
{
    QByteArray bytes;
    char block[65536];
    qint64 length;
    while ((length = read(block, sizeof block)) > 0)
        bytes.append(block, length);
    ImportSatnogsBytes(bytes, telemetry, host);
    return length < 0 ? QStringLiteral("read error") : QString();
}
