#include "sources/KissFileImport.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <utility>

#include <QFile>

#include "core/BeaconDecoder.h"
#include "core/ByteConversions.h"
#include "core/Telemetry.h"
#include "sources/FrameSourceHost.h"
#include "sources/InputFile.h"
#include "sources/KissFormat.h"

namespace {

// Read this much at a time: large enough that reading costs little, small enough that
// memory does not grow with the log.
constexpr qint64 BLOCK_SIZE = 256 * 1024;

// A damaged file or frame yields fewer records, never a stop: a failing step is skipped.
template <typename Step>
void runStep(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

// The frame's bytes after the command byte in hexadecimal; a frame far longer than any
// beacon shows its start and its length only, so one huge frame cannot fill memory.
QString loggedHex(const QByteArray& frame)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                 static_cast<std::size_t>(frame.size())).subspan(1);
    if (bytes.size() <= LOGGED_FRAME_BYTES)
        return BytesToHex(bytes);
    return BytesToHex(bytes.first(LOGGED_FRAME_BYTES))
           + QStringLiteral("... (%1 bytes)").arg(static_cast<qulonglong>(bytes.size()));
}

void importDataFrame(const QByteArray& frame, Telemetry& telemetry, FrameSourceHost& host)
{
    const qsizetype n = frame.size();
    runStep([&] {
        const qsizetype stored = std::min<qsizetype>(n, FrameBuffer::Size);
        for (qsizetype k = 0; k < stored; ++k)
            telemetry.FrameBytes.Store(static_cast<int>(k), static_cast<std::uint8_t>(frame[k]));
    });
    if (host.KeepsLog()) {
        runStep([&] { host.AppendLog(QStringLiteral(" | len:  | ") + QString::number(n)); });
        runStep([&] { host.AppendLog(telemetry.RxTimeText + QStringLiteral(" | ") + loggedHex(frame)); });
    }
    if (n == Kiss::BEACON_FRAME_LENGTH) {
        runStep([&] {
            DecodeBeacon(telemetry, host.Listener());
            host.RecordDecoded(telemetry.Store.RecordCount());
        });
    }
}

void importFrame(QByteArrayView rawFrame, Telemetry& telemetry, FrameSourceHost& host)
{
    const QByteArray frame = KissUnescape(rawFrame);
    if (frame.front() != Kiss::TIMESTAMP) {
        importDataFrame(frame, telemetry, host);
        return;
    }
    if (auto text = KissTimestampText(frame, telemetry.Locale))
        telemetry.RxTimeText = std::move(*text);
}

} // namespace

QString ImportKissStream(const ReadBlock& read, Telemetry& telemetry, FrameSourceHost& host)
{
    QString error;
    runStep([&] {
        KissDeframer deframer;
        QByteArray block(BLOCK_SIZE, Qt::Uninitialized);
        for (qint64 length; (length = read(block.data(), block.size())) != 0;) {
            if (length < 0) {
                error = QStringLiteral("read error");
                break;
            }
            deframer.Feed(QByteArrayView(block.constData(), length), [&](QByteArrayView rawFrame) {
                runStep([&] { importFrame(rawFrame, telemetry, host); });
            });
        }
    });
    runStep([&] { host.SetBusy(false); });
    runStep([&] { host.SelectFirstField(); });
    return error;
}

QString ImportKissFile(const QString& path, Telemetry& telemetry, FrameSourceHost& host)
{
    QFile file;
    const QString why = OpenInput(file, path);
    const bool readable = why.isEmpty();
    const QString failed = ImportKissStream([&](char* buffer, qint64 capacity) {
        return readable ? file.read(buffer, capacity) : 0;
    }, telemetry, host);
    return readable && !failed.isEmpty() ? file.errorString() : why;
}

void ImportKissBytes(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host)
{
    ImportKissStream([&bytes](char* buffer, qint64 capacity) {
        const qint64 length = std::min<qint64>(capacity, bytes.size());
        std::copy_n(bytes.data(), length, buffer);
        bytes = bytes.sliced(length);
        return length;
    }, telemetry, host);
}
