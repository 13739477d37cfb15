#pragma once

#include <QByteArrayView>
#include <QString>

class FrameSourceHost;
class Telemetry;

// Reads the KISS log at `path` whole: timestamp frames set the reception time, every
// 59-byte data frame becomes a record, each data frame adds two processing-log lines;
// at the end field 0 is selected. An unreadable file yields no frames.
void ImportKissFile(const QString& path, Telemetry& telemetry, FrameSourceHost& host);

// The same over bytes already read.
void ImportKissBytes(QByteArrayView bytes, Telemetry& telemetry, FrameSourceHost& host);
