/*
 * Reads a list of files into one pipeline, each as a SatNOGS export or a KISS log. Progress is
 * reported across the whole batch by offsetting each file's own progress by the sizes of the files
 * already read. A stop from the progress callback ends the batch.
 */
#include "sources/ImportBatch.h"

#include <algorithm>

#include <QFileInfo>

#include "sources/KissFileImport.h"
#include "sources/SatnogsImport.h"

bool IsSatnogsExport(ImportFormat format, const QString& path)
{
    // With ByName, only the extension decides, in any letter case: "pass.CSV" is a SatNOGS export
    // and "pass.kss" a KISS log.
    return format == ImportFormat::Satnogs
        || (format == ImportFormat::ByName && path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive));
}

QString ImportFile(const QString& path, ImportFormat format, RecordPipeline& pipeline, const LocaleText& locale,
                   const Progress& progress)
{
    return IsSatnogsExport(format, path) ? ImportSatnogsCsv(path, pipeline, progress)
                                         : ImportKissFile(path, pipeline, locale, progress);
}

QStringList ImportFiles(const QStringList& files, ImportFormat format, RecordPipeline& pipeline, const LocaleText& locale,
                        const Progress& progress, const std::function<void(const QString& path)>& starting)
{
    // The sizes are summed before reading, so `total` is the same throughout the batch; a file
    // QFileInfo cannot see counts 0.
    qint64 total = 0;
    for (const QString& path : files)
        total += QFileInfo(path).size();
    QStringList notes;
    qint64 before = 0;  // the sizes of the files read
    bool goOn = true;
    for (const QString& path : files) {
        if (starting)
            starting(path);
        // The file's own byte count is shifted by the sizes before it: with files of 100 and 300
        // bytes, 50 bytes into the second reports 150 of 400. goOn remembers a stop the callback
        // asked for.
        const QString unreadable = ImportFile(path, format, pipeline, locale, [&](qint64 done, qint64) {
            goOn = !progress || progress(before + done, total);
            return goOn;
        });
        if (!unreadable.isEmpty())
            notes << QStringLiteral("could not read %1: %2").arg(path, unreadable);
        // Advanced by the file's size, not by the bytes actually read, so the next file's progress
        // starts from the right offset.
        before += QFileInfo(path).size();
        // Progress is told once more with the whole file counted; a false here or during the file
        // leaves the remaining files unread.
        if (!goOn || (progress && !progress(before, total)))
            break;
    }
    return notes;
}

QStringList InImportOrder(QStringList files)
{
    // A stable sort keeps names that differ only in letter case in the order they were given.
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return files;
}
