#pragma once

#include <cstddef>

#include <QByteArrayView>
#include <QString>

class FrameSourceHost;
class Telemetry;

// The processing log shows at most this many bytes of a data frame.
constexpr std::size_t LOGGED_FRAME_BYTES = 256;

// Reads the KISS log at `path` whole: timestamp frames set the reception time, every
// 59-byte data frame becomes a record, each data frame adds two processing-log lines;
// at the end field 0 is selected. An unreadable file yields no frames; the result then
// says why it could not be read (empty when it was).
QString ImportKissFile(const QString& path, Telemetry& telemetry, FrameSourceHost& host);

// The same over bytes already read.
void ImportKissBytes(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host);
