#include "cli/OutputFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

// Whether `path` may be replaced by a file written beside it: a regular file, one not yet
// made, or a folder, which the save file refuses by name.
bool replaceable(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isFile() || info.isDir();
}

} // namespace

OutputFile::OutputFile(const QString& path)
    : whole_(replaceable(path)),
      file_(whole_ ? std::unique_ptr<QFileDevice>(std::make_unique<QSaveFile>(path)) : std::make_unique<QFile>(path))
{
}

bool OutputFile::Open()
{
    // Written through at once, as standard output is: a write that fails is told where it
    // fails, not in a flush of a write buffer, which the commit would not check.
    return file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool OutputFile::Commit()
{
    if (whole_)
        return static_cast<QSaveFile&>(*file_).commit();
    file_->close();
    return true;
}
