#include "sources/SatnogsImport.h"

#include <algorithm>
#include <optional>

#include <QFile>

#include "core/ByteConversions.h"
#include "sources/LinesFromTheEnd.h"

namespace {

constexpr qsizetype RX_TIME_LENGTH = 19;
constexpr qsizetype HEX_START = 20;  // the 21st character; the 20th is a separator
constexpr qsizetype LONGEST_FRAME = 255;  // bytes of a line read at most: far beyond any beacon
constexpr qsizetype PROGRESS_STEP = 100;

void decodeLine(QByteArrayView line, RecordPipeline& pipeline)
{
    const QByteArrayView hex = line.size() > HEX_START ? line.sliced(HEX_START) : QByteArrayView();
    const qsizetype length = std::min((hex.size() + 1) / 2, LONGEST_FRAME);
    std::array<std::uint8_t, LONGEST_FRAME> bytes;
    HexPairsToBytes(hex.first(std::min(hex.size(), 2 * length)), bytes);
    pipeline.Frame(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), length),
                   Reception(QString::fromLatin1(line.first(std::min(line.size(), RX_TIME_LENGTH)))));
}

// Every line from the last to the first, a line equal to the one before it in the file left
// out; the line nearest the end of the file becomes the first record. False when reading
// failed.
bool decodeLines(qint64 size, const LinesFromTheEnd::ReadAt& read, RecordPipeline& pipeline, const Progress& progress)
{
    LinesFromTheEnd lines(size, read);
    QByteArray line;
    std::optional<QByteArrayView> before = lines.Next();
    for (qint64 n = 1; before; ++n) {
        line.resize(before->size());  // a copy: the next line may move the view's bytes
        std::copy_n(before->data(), before->size(), line.data());
        before = lines.Next();
        if (before && *before == line)
            continue;
        if (progress && n % PROGRESS_STEP == 0 && !progress(size - lines.LineStart(), size))
            return true;
        decodeLine(line, pipeline);
    }
    return !lines.Failed();
}

} // namespace

QString ImportSatnogsCsv(const QString& path, RecordPipeline& pipeline, const Progress& progress)
{
    QFile file;
    const QString why = OpenInput(file, path);
    if (!why.isEmpty())
        return why;
    // A pipe or FIFO has no end to read back from, and says its size is 0.
    if (file.isSequential()) {
        const bool readFailed = !ImportSatnogsStream(BlockReader(file, [&] { return !progress || progress(0, 0); }),
                                                     pipeline, progress).isEmpty();
        return readFailed ? file.errorString() : QString();
    }
    const bool read = decodeLines(file.size(), [&](qint64 from, char* into, qint64 length) {
        return file.seek(from) && file.read(into, length) == length;
    }, pipeline, progress);
    return read ? QString() : file.errorString();
}

void ImportSatnogsBytes(QByteArrayView bytes, RecordPipeline& pipeline, const Progress& progress)
{
    decodeLines(bytes.size(), [bytes](qint64 from, char* into, qint64 length) {
        std::copy_n(bytes.data() + from, length, into);
        return true;
    }, pipeline, progress);
}

QString ImportSatnogsStream(const ReadBlock& read, RecordPipeline& pipeline, const Progress& progress)
{
    QByteArray bytes;
    char block[65536];
    qint64 length;
    while ((length = read(block, sizeof block)) > 0)
        bytes.append(block, length);
    ImportSatnogsBytes(bytes, pipeline, progress);
    return length < 0 ? QStringLiteral("read error") : QString();
}
