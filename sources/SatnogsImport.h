#pragma once

#include <QByteArrayView>
#include <QString>

#include "sources/InputFile.h"

class FrameSourceHost;
class Telemetry;

// Reads a SatNOGS export (one frame per line: 19 characters of reception time, a
// separator, the frame in hexadecimal) from its last line to its first, and decodes every
// line that gives 58 bytes; a line equal to the one before it in the file is left out.
// Lines end with CR LF or LF; empty lines are no lines; the file itself is never written.
// A file is read a block at a time from its end; a pipe or FIFO, which has no end to read
// back from, is read whole first and held once. An unreadable file yields no lines;
// the result then says why (empty when it was read). A yield that says the import is no
// longer wanted ends it at once.
QString ImportSatnogsCsv(const QString& path, Telemetry& telemetry, FrameSourceHost& host);
void ImportSatnogsBytes(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host);
// A stream read to its end, then decoded: what was read before a read failed is decoded
// too, and the result says that reading failed.
QString ImportSatnogsStream(const ReadBlock& read, Telemetry& telemetry, FrameSourceHost& host);
