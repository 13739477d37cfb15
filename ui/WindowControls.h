#pragma once

class FieldGrid;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QWidget;
class RecordScrollBar;
class StateLamp;
class TelemetryChart;

// The main window's controls, placed as the window's design has them: the live client's
// box, light and labels along the top, the field grid, the chart frame, and along the
// bottom the snapshot button, the status line (with an import's progress and its Cancel
// button, shown while one runs), the position box and the record scroll bar; and the menus.
struct WindowControls {
    QWidget* clientArea;
    FieldGrid* grid;
    QCheckBox* liveClientBox;
    StateLamp* connectionLight;
    QLabel* connectionLabel;
    QLabel* frameAddressLabel;
    QLabel* shareStateLabel;
    QLabel* obcTimeLabel;
    QLabel* rxTimeLabel;
    QLabel* orbitLabel;  // sunlight and elevation at the record's reception, above its time
    QGroupBox* chartFrame;
    TelemetryChart* chart;
    QCheckBox* barsBox;
    QPushButton* snapshotButton;
    QLineEdit* statusLine;
    QProgressBar* importProgress;
    QPushButton* cancelImportButton;
    QLineEdit* positionBox;
    RecordScrollBar* recordScrollBar;

    QAction* openKissFile;
    QAction* openSatnogsCsv;
    QAction* history;
    QAction* fetchSatnogsDb;
    QAction* loadTle;
    QAction* alarms;
    QAction* limits;
    QAction* settings;
    QAction* exit;
    QAction* writeCsvFile;
    QAction* writeTlmFile;
    QAction* info;
};

// Builds the controls into `window`, which gets the client area as its central widget.
WindowControls BuildWindowControls(QMainWindow& window);
