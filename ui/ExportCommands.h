#pragma once

#include <QString>

class FieldGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class RecordScrollBar;
class Telemetry;

// The "TLM File" menu and the snapshot button: what has been decoded leaves the program
// as files beside the imported data.
class ExportCommands {
public:
    struct Controls {
        FieldGrid& grid;
        QLabel& obcTime;
        QLabel& rxTime;
        RecordScrollBar& scrollBar;
        QLineEdit& status;
        QWidget& clientArea;
        QCheckBox& barsBox;
        QPushButton& snapshotButton;
    };

    ExportCommands(Telemetry& telemetry, Controls controls, QString imagePath);

    void WriteCSVFile();
    void WriteTLMFile();
    void SaveSnapshot();

private:
    // False while the report's own fallback name stands in for an imported file.
    bool currentIsImported() const;

    Telemetry& telemetry_;
    Controls controls_;
    QString imagePath_;
    QString reportFallback_;
};
