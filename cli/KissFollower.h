#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "core/time/Clock.h"
#include "sources/CaptureLog.h"
#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"

class QTextStream;
class RecordPipeline;

// Follows a KISS TCP server for as long as it runs, without a window: every beacon goes to
// the pipeline as it arrives, by the live client's rules, and to the daily log when one is
// kept. A drop or a refusal is told on `err`, and the server
// is connected again after 1, 2, 4 ... seconds, at most 60 s apart; a connection that
// comes back starts again at 1 s. With `once`, the first drop ends it.
class KissFollower : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 FIRST_WAIT_MS = 1000;
    static constexpr qint64 LONGEST_WAIT_MS = 60000;

    // An empty `dailyLogFolder` keeps no daily log.
    KissFollower(RecordPipeline& pipeline, const QString& server, quint16 port, const QString& dailyLogFolder, bool once,
                 QTextStream& err, Clock& clock = Clock::System());

    ~KissFollower() override;

    void Start();
    // The wait before the next connection, should the one now end.
    qint64 NextWaitMs() const { return waitMs_; }
    LiveReception& Live() { return live_; }

signals:
    // The first drop with `once`: the run ends with status 1.
    void Ended(int status);

private:
    void connected();
    void dropped(const QString& why);

    RecordPipeline& pipeline_;
    KissTcpClient client_;
    LiveReception live_;
    std::unique_ptr<CaptureLog> captureLog_;
    QString server_;
    bool once_;
    QTextStream& err_;
    std::unique_ptr<ClockTimer> retry_;
    qint64 waitMs_ = FIRST_WAIT_MS;
    bool waiting_ = false;
};
