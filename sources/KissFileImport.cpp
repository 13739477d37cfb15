#include "sources/KissFileImport.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <utility>

#include "core/BeaconDecoder.h"
#include "core/ByteConversions.h"
#include "core/Telemetry.h"
#include "sources/FrameSourceHost.h"
#include "sources/KissFormat.h"
#include "sources/WholeFile.h"

namespace {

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

QString ImportKissFile(const QString& path, Telemetry& telemetry, FrameSourceHost& host)
{
    const WholeFile file = ReadWholeFile(path);
    ImportKissBytes(file.bytes, telemetry, host);
    return file.error;
}

void ImportKissBytes(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host)
{
    runStep([&] {
        // Bytes after the last FEND never form a frame here; feeding them would only copy them.
        const QByteArrayView framed = bytes.first(bytes.lastIndexOf(Kiss::FEND) + 1);
        KissDeframer deframer;
        deframer.Feed(framed, [&](QByteArrayView rawFrame) {
            runStep([&] { importFrame(rawFrame, telemetry, host); });
        });
    });
    runStep([&] { host.SetBusy(false); });
    runStep([&] { host.SelectFirstField(); });
}
