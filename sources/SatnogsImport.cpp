#include "sources/SatnogsImport.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include <QStringView>

#include "core/BeaconDecoder.h"
#include "core/ByteConversions.h"
#include "core/Telemetry.h"
#include "sources/FrameSourceHost.h"
#include "sources/WholeFile.h"

namespace {

constexpr qsizetype kRxTimeLength = 19;
constexpr qsizetype kHexStart = 20;   // the 21st character; the 20th is a separator
constexpr qsizetype kBeaconLength = 58;
constexpr qsizetype kProgressStep = 100;

// The non-empty lines of `text`, ended by LF or CR LF. They share the characters of
// `text` instead of copying them, so `text` must outlive the list.
QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        else if (end > start && text[end - 1] == u'\r')
            --end;
        if (end > start)
            lines.append(QString::fromRawData(text.constData() + start, end - start));
        start = next;
    }
    return lines;
}

void decodeLine(QStringView line, Telemetry& telemetry, FrameSourceHost& host)
{
    telemetry.RxTimeText = line.first(std::min(line.size(), kRxTimeLength)).toString();

    const QStringView hex = line.size() > kHexStart ? line.sliced(kHexStart) : QStringView();
    const qsizetype n = (hex.size() + 1) / 2;
    const qsizetype stored = std::min<qsizetype>(n, FrameBuffer::Size - 1);
    for (qsizetype k = 1; k <= stored; ++k)
        telemetry.FrameBytes.Store(static_cast<int>(k),
                                   HexPairToByte(hex.mid(2 * (k - 1), 2)));

    if (host.KeepsLog())
        host.AppendLog(telemetry.RxTimeText + QStringLiteral(" | ") + QString::number(n));
    if (n != kBeaconLength)
        return;
    try {
        DecodeBeacon(telemetry, host.Listener());
        host.RecordDecoded(telemetry.Store.RecordCount());
    } catch (const std::exception&) {
        // The line's record is abandoned; the next line goes on.
    }
}

// From the last line to the first, so the line nearest the end of the file becomes the
// first record. False when a yield ended the import.
bool decodeLines(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host)
{
    const QString text = QString::fromLatin1(bytes);
    const QStringList lines = nonEmptyLines(text);
    host.AppendLog(QStringLiteral("records from SatNOGS: ") + QString::number(lines.size()));
    const QStringList kept = RemoveRepeats(lines);
    host.AppendLog(QStringLiteral("after removing duplicates: ") + QString::number(kept.size()));

    for (qsizetype i = kept.size(); i >= 1; --i) {
        if (i % kProgressStep == 0) {
            host.SetProgress(QString::number(i));
            if (!host.Yield())
                return false;
        }
        decodeLine(kept[i - 1], telemetry, host);
    }
    return true;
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

QStringList RemoveRepeats(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines) {
        if (kept.isEmpty() || line != kept.constLast())
            kept.append(line);
    }
    return kept;
}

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
