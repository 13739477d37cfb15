#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "config/ProgramPlaces.h"
#include "config/Settings.h"
#include "core/BeaconDecoder.h"
#include "core/Telemetry.h"
#include "core/time/Clock.h"
#include "sharing/RunningSharing.h"
#include "sources/ImportBatch.h"
#include "ui/ProcessingLog.h"

class ExportCommands;
class FieldGrid;
class FieldSelection;
class InfoDialog;
class KissTcpClient;
class LiveReception;
class LiveReconnection;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordScrollBar;
class RecordView;
class StateLamp;
class TelemetryChart;
class WindowSourceHost;

// The decoder's one window: connection controls along the top, the grid of the 67
// fields, the chart frame, and the status line, position box and record scroll bar.
class MainWindow : public QMainWindow, public BeaconListener {
    Q_OBJECT
public:
    // `programFolder` is the executable's folder outside of tests; conf.ini, the capture logs
    // and the pictures are beside it, or in the user's folders for an installed program.
    // `clock` times the live client: its stamps and its waits before reconnecting.
    explicit MainWindow(const QString& programFolder, LocaleText locale = LocaleText::System(),
                        Clock& clock = Clock::System());
    ~MainWindow() override;

    Telemetry& State() { return telemetry_; }

    void ShowFrameAddress(const QString& label) override;
    void RecordCountChanged(int recordCount) override;

    // The file-open dialog: the chosen files, or none when cancelled.
    using FileChooser = std::function<std::optional<QStringList>(ImportFormat)>;
    void SetFileChooser(FileChooser chooser) { chooseFiles_ = std::move(chooser); }
    // "Open KISS File" / "Open SatNOGS CSV": empty the store, choose, import.
    void RunImportBatch(ImportFormat format);
    // Files dropped on the window: imported like a choice in the dialog, each file by its
    // name's reader. Folders and unreadable files alone change nothing and say so.
    void ImportDropped(const QStringList& paths);

    FieldGrid& Grid() { return *grid_; }
    RecordView& View() { return *view_; }
    FieldSelection& Selection() { return *selection_; }
    KissTcpClient& Client() { return *client_; }
    LiveReception& Live() { return *live_; }
    ExportCommands& Exports() { return *exports_; }
    const ProcessingLog& Log() const { return log_; }
    const QString& ImagePath() const { return imagePath_; }
    const ProgramPlaces& Places() const { return places_; }
    // "Settings...": the dialog for conf.ini; what it saves applies at once.
    void ShowSettings();
    QWidget* ClientArea() const { return centralWidget(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildTopRow(QWidget* area);
    void buildChartFrame(QWidget* area);
    void buildBottomRow(QWidget* area);
    void buildMenus();
    void loadFieldLabelsAndSettings();
    // conf.ini as read: image folder, server and port, reconnecting, snapshot button,
    // problems, sharing.
    void applySettings(const Settings& settings);
    // Live beacons go to the SiDS server while sharing is on and its settings hold. What
    // the status line should say of it: why it does not start, or that it sends in clear.
    QString applySharing(const SharingSettings& sharing);
    void ShowInfo();
    // The live client's box: ticked, the store is emptied and the server connected.
    void switchLiveClient(bool ticked);
    // The light and the label show the live client's state, or its wait before the next try.
    void showConnectionState();
    void reportDrop(const QString& why);
    // The store is emptied: nothing of an earlier record stays on show.
    void clearShownRecord();
    void startImport(ImportFormat format, const std::optional<QStringList>& chosen);
    // Record n as if the scroll bar had been moved there, within the stored records.
    void showRecordAt(int n);
    void connectChart();

    Telemetry telemetry_;
    ProgramPlaces places_;
    QString imagePath_;
    ProcessingLog log_;

    QCheckBox* liveClientBox_ = nullptr;
    StateLamp* connectionLight_ = nullptr;
    QLabel* connectionLabel_ = nullptr;
    QLabel* frameAddressLabel_ = nullptr;
    QLabel* shareStateLabel_ = nullptr;
    QLabel* obcTimeLabel_ = nullptr;
    QLabel* rxTimeLabel_ = nullptr;
    QGroupBox* chartFrame_ = nullptr;
    TelemetryChart* chart_ = nullptr;
    QCheckBox* barsBox_ = nullptr;
    QPushButton* snapshotButton_ = nullptr;
    QLineEdit* statusLine_ = nullptr;
    QLineEdit* positionBox_ = nullptr;
    RecordScrollBar* recordScrollBar_ = nullptr;

    FieldGrid* grid_ = nullptr;
    std::unique_ptr<RecordView> view_;
    std::unique_ptr<FieldSelection> selection_;
    std::unique_ptr<WindowSourceHost> host_;
    std::unique_ptr<ImportBatch> batch_;
    std::unique_ptr<ExportCommands> exports_;
    FileChooser chooseFiles_;
    KissTcpClient* client_ = nullptr;
    LiveReception* live_ = nullptr;
    // Goes before the client, which tells of its end as it goes.
    std::unique_ptr<LiveReconnection> reconnection_;
    QPointer<InfoDialog> info_;
    std::optional<RunningSharing> sharing_;
};
