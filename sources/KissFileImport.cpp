/*
 * Feeds KISS logs through a deframer into a record pipeline. ImportKissStream does the work over
 * any block reader. ImportKissFile wraps an opened file, counting the bytes read so that a cancel
 * also reaches an idle FIFO. ImportKissBytes wraps bytes already in memory. Timestamp frames set
 * the reception for the data frames that follow them, and other frames pass on without their
 * command byte.
 */
#include "sources/KissFileImport.h"

#include <algorithm>

#include <QFile>

#include "sources/KissFormat.h"

namespace {

// Read this much at a time: large enough that reading costs little, small enough that
// memory does not grow with the log.
constexpr qint64 BLOCK_SIZE = 256 * 1024;

// The deframer skips empty frames, and unescaping a non-empty frame leaves at least one byte, so
// front() has a byte to read. A timestamp with no usable time is dropped, and the previous
// reception stays in force.
void importFrame(QByteArrayView rawFrame, RecordPipeline& pipeline, const LocaleText& locale)
{
    const QByteArray frame = KissUnescape(rawFrame);
    if (frame.front() != Kiss::TIMESTAMP)
        pipeline.Frame(QByteArrayView(frame).sliced(1));
    else if (std::optional<Reception> reception = KissTimestamp(frame, locale))
        pipeline.Receive(std::move(*reception));
}

} // namespace

QString ImportKissStream(const ReadBlock& read, qint64 total, RecordPipeline& pipeline, const LocaleText& locale,
                         const Progress& progress)
{
    KissDeframer deframer;
    // One buffer is reused for every read; its contents are only valid up to `length`.
    QByteArray block(BLOCK_SIZE, Qt::Uninitialized);
    qint64 done = 0;
    for (qint64 length; (length = read(block.data(), block.size())) != 0;) {
        // Frames already handed to the pipeline stay there.
        if (length < 0)
            return QStringLiteral("read error");
        deframer.Feed(QByteArrayView(block.constData(), length),
                      [&](QByteArrayView rawFrame) { importFrame(rawFrame, pipeline, locale); });
        done += length;
        // A stop from progress ends the reading with no error. Bytes after the last FEND are never
        // given out.
        if (progress && !progress(done, total))
            break;
    }
    return {};
}

QString ImportKissFile(const QString& path, RecordPipeline& pipeline, const LocaleText& locale, const Progress& progress)
{
    QFile file;
    const QString why = OpenInput(file, path);
    if (!why.isEmpty())
        return why;
    // A pipe or FIFO has no known size, so progress is told against 0.
    const qint64 total = file.isSequential() ? 0 : file.size();
    qint64 done = 0;
    // The poll turns ask progress with the bytes counted so far, so a cancel ends the wait even
    // while nothing arrives.
    const ReadBlock read = BlockReader(file, [&] { return !progress || progress(done, total); });
    const QString failed = ImportKissStream([&](char* buffer, qint64 capacity) {
        const qint64 length = read(buffer, capacity);
        // Error results (negative) are not added to the count.
        done += std::max<qint64>(length, 0);
        return length;
    }, total, pipeline, locale, progress);
    // On failure the reason given is the file's own error text, not the stream's generic one.
    return failed.isEmpty() ? QString() : file.errorString();
}

void ImportKissBytes(QByteArrayView bytes, RecordPipeline& pipeline, const LocaleText& locale)
{
    // Each call copies up to `capacity` bytes and moves the view past them; an empty view returns
    // 0, which ends the stream. No progress is told.
    ImportKissStream([&bytes](char* buffer, qint64 capacity) {
        const qint64 length = std::min<qint64>(capacity, bytes.size());
        std::copy_n(bytes.data(), length, buffer);
        bytes = bytes.sliced(length);
        return length;
    }, bytes.size(), pipeline, locale);
}
