#pragma once

#include <QObject>

// SIGINT and SIGTERM as a Qt signal on the event loop, so a run ends between two records
// with its output whole and its files closed.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void Stopped();
};
