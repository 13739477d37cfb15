#pragma once

#include <cstddef>

#include <QByteArrayView>
#include <QString>

#include "sources/InputFile.h"

class FrameSourceHost;
class Telemetry;

// The processing log shows at most this many bytes of a data frame.
constexpr std::size_t LOGGED_FRAME_BYTES = 256;

// Reads a KISS log as it comes, block by block, with memory that does not grow with the
// log: timestamp frames set the reception time, every 59-byte data frame becomes a record,
// each data frame adds two processing-log lines; bytes after the last FEND form no frame.
// At the end field 0 is selected. Says why the stream could not be read, if it could not.
QString ImportKissStream(const ReadBlock& read, Telemetry& telemetry, FrameSourceHost& host);

// The same over a file: an unreadable file yields no frames, and says why.
QString ImportKissFile(const QString& path, Telemetry& telemetry, FrameSourceHost& host);

// The same over bytes already read.
void ImportKissBytes(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host);
