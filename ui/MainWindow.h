#pragma once

#include <array>
#include <memory>

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/BeaconDecoder.h"
#include "core/Telemetry.h"

class FieldGrid;
class FieldSelection;
class InfoDialog;
class KissTcpClient;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordScrollBar;
class RecordView;
class StateLamp;
class TelemetryChart;

// The decoder's one window: connection controls along the top, the grid of the 67
// fields, the chart frame, and the status line, position box and record scroll bar.
class MainWindow : public QMainWindow, public BeaconListener {
    Q_OBJECT
public:
    // `programFolder` holds conf.ini; it is the executable's folder outside of tests.
    explicit MainWindow(const QString& programFolder, LocaleText locale = LocaleText::System());
    ~MainWindow() override;

    Telemetry& State() { return telemetry_; }

    void ShowFrameAddress(const QString& label) override;
    void RecordCountChanged(int recordCount) override;

    // The connection state's text; sets the indicator colour.
    QString Winsock_State();

    FieldGrid& Grid() { return *grid_; }
    RecordView& View() { return *view_; }
    FieldSelection& Selection() { return *selection_; }
    KissTcpClient& Client() { return *client_; }
    const QString& ImagePath() const { return imagePath_; }
    QWidget* ClientArea() const { return centralWidget(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTopRow(QWidget* area);
    void buildChartFrame(QWidget* area);
    void buildBottomRow(QWidget* area);
    void buildMenus();
    void Form_Load(const QString& programFolder);
    void ShowInfo();

    Telemetry telemetry_;
    QString imagePath_;

    QCheckBox* Check5_ = nullptr;
    StateLamp* Shape10_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* Label5_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLabel* Label4_ = nullptr;
    QGroupBox* Frame1_ = nullptr;
    TelemetryChart* MSChart1_ = nullptr;
    QCheckBox* Check1_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QLineEdit* Text4_ = nullptr;
    QLineEdit* Text2_ = nullptr;
    RecordScrollBar* HScroll1_ = nullptr;
    QTimer Timer1_;

    FieldGrid* grid_ = nullptr;
    std::unique_ptr<RecordView> view_;
    std::unique_ptr<FieldSelection> selection_;
    KissTcpClient* client_ = nullptr;
    QPointer<InfoDialog> info_;
};
