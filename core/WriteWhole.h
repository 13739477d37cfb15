#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

// Writes `bytes` to `out` whole; empty when written, otherwise why not. A short write is
// followed by another for the rest, which fails with the reason; a file is then cut back to
// where the write began, so that it keeps no torn entry. A file opened unbuffered fails
// here, not later in a buffer.
QString WriteWhole(QIODevice& out, QByteArrayView bytes);
