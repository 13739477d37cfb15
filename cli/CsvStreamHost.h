#pragma once

#include <QByteArray>

#include "sources/QuietHost.h"

class QIODevice;
class Telemetry;

// Runs the frame sources without a window: every decoded record goes straight out as one
// line of the CSV table, behind the header line, so a run of any length needs only the
// store's bounded memory. Lines collect in a buffer written out about once per megabyte.
class CsvStreamHost final : public QuietHost {
public:
    CsvStreamHost(const Telemetry& telemetry, QIODevice& out);

    // Writes what is buffered; false once any write has failed.
    bool Flush();

    void RecordDecoded(int n) override;

private:
    const Telemetry& telemetry_;
    QIODevice& out_;
    QByteArray buffer_;
    bool failed_ = false;
};
