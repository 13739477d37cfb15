/*
 * Reads one element set file into its usable sets and a list of problems, each prefixed with the
 * file's name; a file that cannot be opened or is too large gives one problem and no sets.
 */
#include "ui/TleFile.h"

#include <QFile>
#include <QFileInfo>

TleFileRead ReadTleFile(const QString& path)
{
    TleFileRead read;
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.problems << QStringLiteral("%1: %2").arg(name, file.errorString());
        return read;
    }
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (file.size() > TLE_FILE_MAX_BYTES) {
        read.problems << QStringLiteral("%1: %2 bytes are too many for element sets").arg(name).arg(file.size());
        return read;
    }
    const QByteArray text = file.readAll();
    TleParse parse = ParseTle(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    read.sets = std::move(parse.sets);
    for (const TleProblem& problem : parse.problems)
        read.problems << QStringLiteral("%1, %2").arg(name, QString::fromStdString(problem.Text()));
    if (read.sets.empty())
        read.problems << QStringLiteral("%1 holds no usable element set").arg(name);
    return read;
}
