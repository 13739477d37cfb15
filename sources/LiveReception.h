#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "core/time/Clock.h"
#include "core/time/LocaleText.h"
#include "sources/KissFormat.h"

class KissTcpClient;
class RecordPipeline;

// Live frames from the TCP KISS server: every complete frame that un-escapes to a beacon
// goes to the pipeline stamped with the UTC time of its arrival, and with its bytes as
// they came for the capture log; the frames that follow, a file's too, carry that stamp
// with " UTC", as the capture log writes it. TCP is a byte stream, so frames are taken out
// of a receive buffer kept across reads.
class LiveReception : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype MAX_FRAME_LENGTH = 4096;
    // Bytes handled per turn of the event loop; the rest waits for the next turn, so
    // timers and the window run between.
    static constexpr qint64 READ_CHUNK = 16 * 1024;

    LiveReception(RecordPipeline& pipeline, KissTcpClient& client, LocaleText locale, Clock& clock = Clock::System(),
                  QObject* parent = nullptr);

    // Connects with an empty receive buffer; false, with why, when no server or no valid
    // port is configured.
    bool Start(QString& why);
    void Stop();
    // Handles every byte the connection still holds, as one that has ended holds its last.
    void Drain();

    // One frame as received between two FENDs; true when it was a beacon.
    bool HandleFrame(QByteArrayView rawFrame);

    KissTcpClient& Client() { return client_; }
    // Bytes of an unfinished frame held until its closing FEND arrives.
    qsizetype PendingBytes() const { return deframer_.PendingLength(); }

signals:
    // A read brought one beacon or more.
    void BeaconsArrived();

private:
    void readAvailable();

    RecordPipeline& pipeline_;
    KissTcpClient& client_;
    LocaleText locale_;
    Clock& clock_;
    KissDeframer deframer_{MAX_FRAME_LENGTH};
    QTimer pendingRead_;
};
