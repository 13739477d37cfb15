#pragma once

#include <QString>
#include <QStringList>

// Whether `path` names one of `files`: the same file through any link, or the same
// cleaned path for files that do not exist.
bool IsOneOf(const QString& path, const QStringList& files);

// The CSV table and the TLM report are named after the imported file: its file name up
// to the first "." with the new extension (".csv", ".tlm"), beside it. A name without a
// "." gets the extension appended. An export never replaces a file of `keep` (the files
// the user gave: the import batch, the capture log): a name that would becomes
// "<name>_decoded<extension>" (then "_decoded2", "_decoded3" ... should that be one too).
QString ExportPath(const QString& currentPath, const QString& extension, const QStringList& keep);

// The window picture: `imagePath` (a plain prefix) and the imported file's name with its
// extension replaced by ".png"; "vornak.png" when nothing has been imported. Never a file
// of `keep`: "<name>_snapshot.png" instead.
QString SnapshotPath(const QString& imagePath, const QString& currentPath, const QStringList& keep);
