#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct WaitingFrame;

// The file beside the share queue that keeps the frames the server will never take and the
// queue entries that cannot be sent, one plain-text line each:
//   <reception time, ISO 8601> <frame in hexadecimal> <the server's status> <its reply>
// for a frame the server refused, the first 200 bytes of its reply with line breaks and
// control characters turned into spaces; for a queue entry that cannot be sent, "invalid"
// and the reason in place of status and reply.
inline const QString REJECTED_FILE_NAME = QStringLiteral("vornak-sids-rejected");

QByteArray RefusedFrameLine(const WaitingFrame& frame, int status, QByteArrayView reply);
QByteArray InvalidEntryLine(QByteArrayView time, QByteArrayView frame, const QString& reason);

// The first `length` bytes of `text` as one line of plain text: control characters and line
// breaks become spaces.
QByteArray OneLineText(QByteArrayView text, qsizetype length);
