#pragma once

#include <QImage>
#include <QString>

#include "export/SavedFile.h"

// The picture reduced to 8-bit indexed colour (at most 256 colours).
QImage IndexedColourImage(const QImage& picture);

// Saves the picture as an indexed-colour PNG at `path`, whole or not at all. The status
// text on success is "<path> converted and saved".
ExportResult SavePictureAsPng(const QImage& picture, const QString& path);

// "<path> converted and saved" or "could not save <path>: <reason>".
QString SnapshotStatusText(const ExportResult& result);
