#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class FrameSourceHost;
class Telemetry;

// The kept lines, indexed from 0 here: every line that differs from the one kept before it.
QStringList RemoveRepeats(const QStringList& lines);

// Reads a SatNOGS export (one frame per line: 19 characters of reception time, a
// separator, the frame in hexadecimal) from its last line to its first, and decodes every
// line that gives 58 bytes. Lines end with CR LF or LF; the file itself is never written.
// An unreadable file yields no lines; the result then says why (empty when it was read).
// A yield that says the import is no longer wanted ends it at once.
QString ImportSatnogsCsv(const QString& path, Telemetry& telemetry, FrameSourceHost& host);
void ImportSatnogsBytes(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host);
