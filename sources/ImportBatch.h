#pragma once

#include <optional>

#include <QStringList>

class FrameSourceHost;
class Telemetry;

// The importer for every file of a batch: KISS, SatNOGS, or by the file's name (files
// named *.csv, in any letter case, are SatNOGS exports, all others KISS logs).
enum class ImportFormat { Kiss, Satnogs, ByName };

bool HasSatnogsName(const QString& path);

// Imports the chosen files one after the other in alphabetical order (letter case
// ignored). A cancelled choice imports the last confirmed choice of either format again,
// with this format's importer.
class ImportBatch {
public:
    ImportBatch(Telemetry& telemetry, FrameSourceHost& host);

    // `chosen`: the confirmed choice, or none when the dialog was cancelled.
    void Run(ImportFormat format, const std::optional<QStringList>& chosen);
    // Ends a running batch after its current file (a new import, the program ending).
    void Abort() { ++generation_; }

    const QStringList& ChosenFiles() const { return chosen_; }

private:
    Telemetry& telemetry_;
    FrameSourceHost& host_;
    QStringList chosen_;
    unsigned generation_ = 0;
};
