#include "export/SavedFile.h"

#include <QSaveFile>

QString ExportResult::StatusText() const
{
    return written ? path + QStringLiteral(" has been written")
                   : QStringLiteral("could not write %1: %2").arg(path, error);
}

ExportResult SaveWhole(const QString& path, const QByteArray& bytes, bool ownerOnly)
{
    ExportResult result{path, false, {}};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    // A small file sits in the write buffer until flushed; a failed flush must stop the
    // commit, or the cut-short file would replace the earlier one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    result.written = file.commit();
    if (!result.written)
        result.error = file.errorString();
    return result;
}
