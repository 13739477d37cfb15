#pragma once

#include <QByteArray>
#include <QString>

// What an export tells the status line.
struct ExportResult {
    QString path;
    bool written = false;
    QString error;

    // "<path> has been written" or "could not write <path>: <reason>".
    QString StatusText() const;
};

// Writes `bytes` to `path` whole or not at all: a failure leaves any earlier file intact.
// `ownerOnly`: the file is readable by its owner alone from its first byte on.
ExportResult SaveWhole(const QString& path, const QByteArray& bytes, bool ownerOnly = false);
