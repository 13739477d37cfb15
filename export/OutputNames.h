#pragma once

#include <QString>

// The CSV table and the TLM report are named after the imported file: its file name up
// to the first "." with the new extension (".csv", ".tlm"), beside it. A name without a
// "." gets the extension appended. An export never takes the imported file's own name:
// that would replace the user's data, so it becomes "<name>_decoded<extension>" — unless
// `currentPath` names no imported file (`isImported` false).
QString ExportPath(const QString& currentPath, const QString& extension, bool isImported = true);

// The window picture: `imagePath` (a plain prefix) and the imported file's name with its
// extension replaced by ".png"; "vornak.png" when nothing has been imported. Never the
// imported file itself.
QString SnapshotPath(const QString& imagePath, const QString& currentPath);
