#pragma once

#include <memory>

#include <QFileDevice>
#include <QString>

// The file -o names, for a run that writes its output to the end. A regular file (or one
// not yet made) appears only whole: it is written beside and takes the file's place when
// committed. What exists and is no regular file (a device such as /dev/stdout, /dev/stderr
// or /dev/null, a FIFO) cannot be replaced: it is written as the output goes.
class OutputFile {
public:
    explicit OutputFile(const QString& path);

    bool Open();
    QIODevice& Device() { return *file_; }
    // The output complete: the regular file takes its place (false, with ErrorString, when it
    // cannot), the device is closed.
    bool Commit();
    QString ErrorString() const { return file_->errorString(); }

private:
    bool whole_;  // through a QSaveFile
    std::unique_ptr<QFileDevice> file_;
};
