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
#include "sources/KissFormat.h"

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

void importDataFrame(const QByteArray& frame, Telemetry& telemetry, FrameSourceHost& host)
{
    const qsizetype n = frame.size();
    runStep([&] {
        const qsizetype stored = std::min<qsizetype>(n, FrameBuffer::Size);
        for (qsizetype k = 0; k < stored; ++k)
            telemetry.FrameBytes.Store(static_cast<int>(k), static_cast<std::uint8_t>(frame[k]));
    });
    runStep([&] { host.AppendLog(QStringLiteral(" | len:  | ") + QString::number(n)); });
    runStep([&] {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                     static_cast<std::size_t>(n));
        host.AppendLog(telemetry.RxTimeText + QStringLiteral(" | ") + BytesToHex(bytes.subspan(1)));
    });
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

void ImportKissFile(const QString& path, Telemetry& telemetry, FrameSourceHost& host)
{
    QByteArray bytes;
    runStep([&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    });
    ImportKissBytes(bytes, telemetry, host);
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
