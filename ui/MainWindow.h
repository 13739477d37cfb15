#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "config/ProgramPlaces.h"
#include "config/Settings.h"
#include "core/FieldTexts.h"
#include "core/TlmStore.h"
#include "core/time/Clock.h"
#include "sharing/RunningSharing.h"
#include "sources/BackgroundImport.h"
#include "ui/WindowControls.h"

class AlarmsWindow;
class AlarmNotifier;
class ArchiveSink;
class JudgedSink;
class ArchiveWriter;
struct ArchiveState;
class ExportCommands;
class FetchDialog;
class FieldSelection;
class HistoryWindow;
class InfoDialog;
class LiveSession;
class NextPassLine;
class RecordView;
class TleLoading;
class WindowJudgement;
class WindowMqtt;
class ArchiveOrbitLink;
class WindowOrbit;

// The decoder's one window. It puts its parts together: the controls, the store of the
// newest records with the record view and the chart, the live client, the file imports,
// which run off the window's thread, the exports, sharing and the archive.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `programFolder` is the executable's folder outside of tests; conf.ini, the capture logs
    // and the pictures are beside it, or in the user's folders for an installed program.
    // `clock` times the live client: its stamps and its waits before reconnecting.
    explicit MainWindow(const QString& programFolder, LocaleText locale = LocaleText::System(),
                        Clock& clock = Clock::System());
    ~MainWindow() override;

    // The file-open dialog: the chosen files, or none when cancelled.
    using FileChooser = std::function<std::optional<QStringList>(ImportFormat)>;
    void SetFileChooser(FileChooser chooser) { chooseFiles_ = std::move(chooser); }
    // "Open KISS File" / "Open SatNOGS CSV": empty the store, choose, import.
    void RunImportBatch(ImportFormat format);
    // Files dropped on the window: imported like a choice in the dialog, each file by its
    // name's reader. Folders and unreadable files alone change nothing and say so.
    void ImportDropped(const QStringList& paths);
    bool IsImporting() const { return import_.IsRunning(); }
    // "Settings...": the dialog for conf.ini; what it saves applies at once.
    void ShowSettings();
    // "History...": the archive's history of the selected field, beside this window.
    HistoryWindow* ShowHistory();
    // "Fetch from SatNOGS DB...": VORNAK's frames fetched into the archive; none while
    // nothing is archived.
    FetchDialog* FetchFromSatnogsDb();
    // "Alarms...": the alarms and events of the records in view, or of the archive.
    AlarmsWindow* ShowAlarms();
    // "Limits...": the limits file edited in a table; what it saves applies at once.
    void ShowLimits();
    // "Load TLE...": element sets from a file, for the orbit.
    TleLoading& TleLoad() { return *tleLoading_; }
    // The element sets known and this station: what places the records in the orbit.
    WindowOrbit& KnownOrbit() { return *orbit_; }

    const TlmStore& Store() const { return store_; }
    const FieldTexts& Texts() const { return texts_; }
    const WindowControls& Controls() const { return controls_; }
    RecordView& View() { return *view_; }
    FieldSelection& Selection() { return *selection_; }
    LiveSession& Live() { return *live_; }
    ExportCommands& Exports() { return *exports_; }
    WindowJudgement& Judgement() { return *judgement_; }
    const QString& ImagePath() const { return imagePath_; }
    const ProgramPlaces& Places() const { return places_; }
    // The archive's writer; none while nothing is archived.
    const ArchiveWriter* Archiving() const { return archive_.get(); }
    const WindowMqtt& Publishing() const { return *mqtt_; }
    QWidget* ClientArea() const { return controls_.clientArea; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void connectControls();
    void connectLive();
    void connectImports();
    // conf.ini as read: image folder, server and port, reconnecting, snapshot button,
    // the station, problems, sharing.
    void applySettings(const Settings& settings);
    // This station's place and MIN_ELEVATION for the orbit; what the status line should say of them.
    QString applyStation(const Settings& settings);
    // Live beacons go to the SiDS server while sharing is on and its settings hold. What
    // the status line should say of it: why it does not start, or that it sends in clear.
    QString applySharing(const SharingSettings& sharing);
    // What the status line should say of it: what the old archive could not write.
    QString applyArchive(const Settings& settings);
    // Live records and alarms go to the MQTT broker while MQTT names one. What the status
    // line should say of it: why it does not start.
    QString applyMqtt(const MqttSettings& mqtt);
    // Ends the archive's writer at once; what it could not write, if anything.
    QString closeArchive();
    void showArchiveState(const ArchiveState& state);
    // A live alarm came or was acknowledged: the status line says what stands, the record
    // in view is judged again and a new or worse alarm is told on the desktop.
    void showAlarms();
    void showOutputsState();
    void showInfo();
    // The live client's box: ticked, the store is emptied and the server connected.
    void switchLiveClient(bool ticked);
    // The light and the label show the live client's state, or its wait before the next try.
    void showConnectionState();
    void reportDrop(const QString& why);
    void showLiveRecord(const TelemetryRecord& record);
    void showCaptureLogWritten(const QString& status);
    // The store is emptied: nothing of an earlier record stays on show.
    void clearShownRecord();
    void startImport(ImportFormat format, const std::optional<QStringList>& chosen);
    // Stops the import running, and its wait for the archive.
    void cancelImport();
    void finishImport(const ImportOutcome& outcome);
    void showImportRunning(bool running);
    // Record n as if the scroll bar had been moved there, within the stored records.
    void showRecordAt(int n);

    ProgramPlaces places_;
    FieldTexts texts_;
    TlmStore store_;
    QString imagePath_;
    WindowControls controls_;
    std::unique_ptr<RecordView> view_;
    std::unique_ptr<FieldSelection> selection_;
    std::unique_ptr<ExportCommands> exports_;
    std::unique_ptr<LiveSession> live_;
    BackgroundImport import_;
    QStringList chosenFiles_;  // the last confirmed choice, imported again when a choice is cancelled
    FileChooser chooseFiles_;
    bool storeFullTold_ = false;
    std::unique_ptr<ClockTimer> showStateSoon_;
    QPointer<InfoDialog> info_;
    QPointer<HistoryWindow> history_;
    QPointer<FetchDialog> fetch_;
    QPointer<AlarmsWindow> alarms_;
    std::unique_ptr<WindowJudgement> judgement_;
    std::unique_ptr<AlarmNotifier> notifier_;
    Clock& clock_;
    WindowOrbit* orbit_;
    ArchiveOrbitLink* archiveOrbit_;
    std::unique_ptr<TleLoading> tleLoading_;
    std::unique_ptr<NextPassLine> passLine_;
    std::unique_ptr<ArchiveWriter> archive_;
    QString station_;  // who receives, as the archive keeps it
    QStringList archiveTroubles_;  // as last told on the status line
    std::unique_ptr<ArchiveSink> liveArchive_;
    std::stop_source importStop_;
    std::unique_ptr<ArchiveSink> importArchive_;  // the running import's
    std::unique_ptr<JudgedSink> importJudge_;     // judges what it archives
    std::optional<RunningSharing> sharing_;
    std::unique_ptr<WindowMqtt> mqtt_;
};
