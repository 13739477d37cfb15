#pragma once

#include <QByteArray>

#include "sources/FrameSourceHost.h"

class QIODevice;
class Telemetry;

// Runs the frame sources without a window: every decoded record goes straight out as one
// line of the CSV table, behind the header line, so a run of any length needs only the
// store's bounded memory. Lines collect in a buffer written out about once per megabyte.
class CsvStreamHost final : public FrameSourceHost {
public:
    CsvStreamHost(const Telemetry& telemetry, QIODevice& out);

    // Writes what is buffered; false once any write has failed.
    bool Flush();

    BeaconListener* Listener() override { return nullptr; }
    void RecordDecoded(int n) override;
    void SelectFirstField() override {}
    void ReselectField() override {}
    void SetStatus(const QString&) override {}
    void SetProgress(const QString&) override {}
    void AppendLog(const QString&) override {}
    void SetBusy(bool) override {}
    void Yield() override {}

private:
    const Telemetry& telemetry_;
    QIODevice& out_;
    QByteArray buffer_;
    bool failed_ = false;
};
