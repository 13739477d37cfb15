/*
 * The main window ties the record store, the record view, the field selection and chart, the live
 * session, limit judging, MQTT, sharing, the archive writer and background imports together.
 * applySettings reconfigures each of them and gathers each one's problem text for the status line.
 * Records reach the store live, through LiveSession's pipeline, or from an import running in the
 * background, whose records replace the store when it finishes, with live records that came
 * meanwhile kept after them. A sink is detached from the live session before the object behind it
 * is reset, and an import is cancelled before the archive it writes to is closed.
 */
#include "ui/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextStream>

#include "archive/ArchiveSink.h"
#include "archive/ArchiveStateText.h"
#include "archive/ArchiveWriter.h"
#include "config/StationPlace.h"
#include "sharing/SidsStation.h"
#include "config/ProgramPlaces.h"
#include "limits/JudgedSink.h"
#include "ui/AlarmNotifier.h"
#include "ui/AlarmsWindow.h"
#include "ui/ArchiveOrbitLink.h"
#include "ui/Artwork.h"
#include "ui/ConnectionStates.h"
#include "ui/ExportCommands.h"
#include "ui/FetchDialog.h"
#include "ui/FieldGrid.h"
#include "ui/FieldSelection.h"
#include "ui/ImportDialog.h"
#include "ui/InfoDialog.h"
#include "ui/LimitsDialog.h"
#include "ui/LiveSession.h"
#include "ui/NextPassLine.h"
#include "ui/PlainLabel.h"
#include "ui/ReceptionOrbitText.h"
#include "ui/RecordScrollBar.h"
#include "ui/RecordView.h"
#include "ui/SettingsDialog.h"
#include "ui/StateLamp.h"
#include "ui/TelemetryChart.h"
#include "ui/TleLoading.h"
#include "ui/WindowLook.h"
#include "ui/WindowJudgement.h"
#include "ui/WindowMqtt.h"
#include "ui/WindowOrbit.h"
#include "ui/WindowPlacement.h"
#include "ui/history/HistoryWindow.h"

MainWindow::MainWindow(const QString& programFolder, LocaleText locale, Clock& clock)
    : places_(ProgramPlaces::For(programFolder)), texts_(locale), import_(locale),
      showStateSoon_(clock.MakeTimer([this] { showConnectionState(); })), clock_(clock), orbit_(new WindowOrbit(this)),
      archiveOrbit_(new ArchiveOrbitLink(*orbit_, this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("VORNAK Telemetry Decoder (HELDOR)"));
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowLook::SansFont(8.25));
    // The controls are built first; every object made below refers to widgets held in controls_.
    controls_ = BuildWindowControls(*this);
    const WindowControls& c = controls_;

    view_ = std::make_unique<RecordView>(store_, texts_, *c.grid, *c.obcTimeLabel, *c.rxTimeLabel, *c.orbitLabel,
                                         *c.positionBox, *c.recordScrollBar);
    // The orbit text is computed at each call from the orbit context as it is then, so newly
    // loaded element sets apply to records shown later.
    view_->SetOrbitDescription([this](const Reception& reception) {
        return ReceptionOrbitText(orbit_->Context(), reception, texts_.Locale());
    });
    tleLoading_ = std::make_unique<TleLoading>(*orbit_, *this, *c.statusLine);
    auto* passLabel = NewPlainLabel(this);
    passLabel->setObjectName(QStringLiteral("nextPassLabel"));
    passLabel->setContentsMargins(0, 0, 8, 0);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addPermanentWidget(passLabel);
    passLine_ = std::make_unique<NextPassLine>(*orbit_, clock, *passLabel);
    selection_ = std::make_unique<FieldSelection>(store_, texts_, *c.grid, *c.chartFrame, *c.recordScrollBar, *view_,
                                                  *c.chart, *c.barsBox);
    live_ = std::make_unique<LiveSession>(store_, places_.captureFolder, locale, clock);
    judgement_ = std::make_unique<WindowJudgement>();
    notifier_ = std::make_unique<AlarmNotifier>();
    // The live judge is set before any connection is made, so judging comes first in the live
    // pipeline from the start.
    live_->JudgeWith(&judgement_->LiveJudge());
    mqtt_ = std::make_unique<WindowMqtt>(texts_);
    connect(mqtt_.get(), &WindowMqtt::StateChanged, this, &MainWindow::showOutputsState);
    connect(orbit_, &WindowOrbit::Changed, mqtt_.get(), [this] { mqtt_->SetOrbit(orbit_->Context()); });
    view_->SetJudge([this](int field, const TelemetryRecord& record) { return judgement_->Shown(field, record); });
    selection_->SetLimitsOf([this](int field) -> const FieldLimits& { return judgement_->Fields()[static_cast<std::size_t>(field)]; });
    exports_ = std::make_unique<ExportCommands>(
        store_, texts_,
        ExportCommands::Controls{*c.grid, *c.obcTimeLabel, *c.rxTimeLabel, *c.statusLine, *c.clientArea, *c.barsBox,
                                 *c.snapshotButton},
        [this] { return chosenFiles_ + QStringList{live_->Log().PathAt(QDateTime::currentDateTimeUtc())}; });
    chooseFiles_ = [this](ImportFormat format) { return ChooseImportFiles(this, format); };
    connectControls();
    connectLive();
    connectImports();

    c.grid->ShowFieldLabels();
    // Settings are applied after the connections, so the states and problems they report reach the
    // controls.
    applySettings(LoadSettings(places_));

    // Files dropped anywhere on the window reach it: no box takes them as text.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAcceptDrops(false);
    setAcceptDrops(true);

    adjustSize();
    // Fixed to the laid-out size, so the window cannot be resized.
    setFixedSize(sizeHint());
    // In the middle of the screen; on one lower than the window, its top (and menu) on it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QPoint middle = available.center() - rect().center();
        // On a screen lower than the window the centred y is above the available area; clamping
        // keeps the title bar on screen.
        move(middle.x(), std::max(middle.y(), available.top()));
    }
}

// Sharing and archiving end before the live client and the imports that feed them. What
// the archive could not write is told where the window no longer can.
MainWindow::~MainWindow()
{
    // The import goes first, as it writes through the archive closed below.
    cancelImport();
    live_->SendTo(nullptr, nullptr);
    live_->PublishTo(nullptr);
    live_->JudgeWith(nullptr);
    judgement_->SetLiveArchive(nullptr);
    judgement_->SetLivePublisher(nullptr);
    if (!archive_)
        return;
    const ArchiveState end = archive_->Close();
    if (end.notArchived > 0)
        QTextStream(stderr) << "vornak: " << end.notArchived << " records could not be archived into " << archive_->Name()
                            << ": " << end.notArchivedProblem << Qt::endl;
}

void MainWindow::connectControls()
{
    const WindowControls& c = controls_;
    connect(c.grid, &FieldGrid::FieldClicked, this, [this](int field, bool pair) { selection_->SelectField(field, pair); });
    connect(c.recordScrollBar, &QScrollBar::valueChanged, this, [this] { view_->ShowRecordAtScrollBar(); });
    connect(c.barsBox, &QCheckBox::clicked, this, [this] { selection_->PlotSelectedField(); });
    connect(c.snapshotButton, &QPushButton::clicked, this, [this] { exports_->SaveSnapshot(); });

    c.chart->SetRowDescription([this](int row) { return selection_->DescribeRow(row); });
    // Chart rows count from 0 and the record scroll bar from 1, hence the +1.
    connect(c.chart, &TelemetryChart::RowClicked, this, [this](int row) { showRecordAt(row + 1); });
    connect(c.chart, &TelemetryChart::RecordStepRequested, this,
            [this](int step) { showRecordAt(controls_.recordScrollBar->value() + step); });
    connect(c.chart, &TelemetryChart::RecordEndRequested, this,
            [this](bool last) { showRecordAt(last ? store_.RecordCount() : 1); });

    connect(c.openKissFile, &QAction::triggered, this, [this] { RunImportBatch(ImportFormat::Kiss); });
    connect(c.openSatnogsCsv, &QAction::triggered, this, [this] { RunImportBatch(ImportFormat::Satnogs); });
    connect(c.settings, &QAction::triggered, this, &MainWindow::ShowSettings);
    connect(c.history, &QAction::triggered, this, &MainWindow::ShowHistory);
    connect(c.fetchSatnogsDb, &QAction::triggered, this, &MainWindow::FetchFromSatnogsDb);
    connect(c.loadTle, &QAction::triggered, this, [this] { tleLoading_->Run(); });
    connect(orbit_, &WindowOrbit::Changed, this, [this] { view_->ShowRecordAtScrollBar(); });
    connect(archiveOrbit_, &ArchiveOrbitLink::Told, c.statusLine, &QLineEdit::setText);
    connect(c.alarms, &QAction::triggered, this, &MainWindow::ShowAlarms);
    connect(c.limits, &QAction::triggered, this, &MainWindow::ShowLimits);
    connect(c.exit, &QAction::triggered, this, &QWidget::close);
    connect(c.writeCsvFile, &QAction::triggered, this, [this] { exports_->WriteCsvTable(); });
    connect(c.writeTlmFile, &QAction::triggered, this, [this] { exports_->WriteTlmReport(); });
    connect(c.info, &QAction::triggered, this, &MainWindow::showInfo);
}

void MainWindow::connectLive()
{
    connect(controls_.liveClientBox, &QCheckBox::clicked, this, &MainWindow::switchLiveClient);
    connect(&live_->Client(), &KissTcpClient::StateChanged, this, &MainWindow::showConnectionState);
    connect(&live_->Reconnection(), &LiveReconnection::WaitChanged, this, &MainWindow::showConnectionState);
    connect(&live_->Reconnection(), &LiveReconnection::Dropped, this, &MainWindow::reportDrop);
    connect(live_.get(), &LiveSession::RecordStored, this, &MainWindow::showLiveRecord);
    // Selecting the current field again redraws the grid and chart with the records that have
    // arrived.
    connect(live_.get(), &LiveSession::RefreshDue, this, [this] { selection_->SelectField(selection_->SelectedField()); });
    connect(&live_->Log(), &CaptureLog::Written, this, &MainWindow::showCaptureLogWritten);
    connect(&live_->Log(), &CaptureLog::Failed, controls_.statusLine, &QLineEdit::setText);
    connect(judgement_.get(), &WindowJudgement::AlarmChanged, this, [this](const AlarmChange& change) { notifier_->Tell(change); });
    connect(judgement_.get(), &WindowJudgement::LatchedChanged, this, &MainWindow::showAlarms);
}

void MainWindow::connectImports()
{
    connect(&import_, &BackgroundImport::FileStarted, this, [this](const QString& path) {
        exports_->SetCurrentPath(path);
        controls_.statusLine->setText(path);
    });
    connect(&import_, &BackgroundImport::Progressed, this, [this](qint64 done, qint64 total) {
        // Progress in thousandths: 250 of 1000 bytes gives 250; an unknown total of 0 shows 0.
        controls_.importProgress->setValue(total > 0 ? static_cast<int>(1000 * done / total) : 0);
    });
    connect(&import_, &BackgroundImport::Finished, this,
            [this](const std::shared_ptr<const ImportOutcome>& outcome) { finishImport(*outcome); });
    connect(controls_.cancelImportButton, &QPushButton::clicked, this, [this] {
        cancelImport();
        showImportRunning(false);
        controls_.statusLine->setText(QStringLiteral("Import cancelled"));
    });
}

// Each apply step returns problem text, which is gathered in order and shown joined by blanks;
// applyArchive runs before applySharing because sharing attaches the live archive sink
// applyArchive has just made.
void MainWindow::applySettings(const Settings& settings)
{
    imagePath_ = settings.ImagePath;
    live_->Client().SetServer(settings.TcpServer, settings.TcpPort);
    live_->Reconnection().SetEnabled(settings.Reconnect);
    // The label names the server for a second, then shows the connection's state.
    controls_.connectionLabel->setText(settings.ConnectionLabel);
    // After one second the timer replaces the server's label with the connection's state.
    showStateSoon_->Start(1000);
    controls_.snapshotButton->setVisible(settings.ScreenshotShown);
    // The second argument tells whether the image path is the default picture folder.
    exports_->SetImagePath(imagePath_, imagePath_ == places_.pictureFolder);
    QStringList status = settings.Problems;
    if (const QString limits = judgement_->Load(LimitsFileOf(settings, places_)); !limits.isEmpty())
        status << limits;
    if (const QString station = applyStation(settings); !station.isEmpty())
        status << station;
    if (const QString archive = applyArchive(settings); !archive.isEmpty())
        status << archive;
    if (const QString sharing = applySharing(settings.Sharing); !sharing.isEmpty())
        status << sharing;
    if (const QString mqtt = applyMqtt(settings.Mqtt); !mqtt.isEmpty())
        status << mqtt;
    showOutputsState();
    controls_.statusLine->setText(status.join(u' '));
}

// The station is told as a problem only where it is set and cannot be read.
QString MainWindow::applyStation(const Settings& settings)
{
    QString stationWhy;
    QString elevationWhy;
    const std::optional<Geodetic> station = StationOfSettings(settings, stationWhy);
    const std::optional<double> minElevation = MinElevationOfSettings(settings, elevationWhy);
    // A minimum elevation that cannot be read counts as 0 degrees.
    orbit_->SetStation(station, minElevation.value_or(0));
    // The station counts as set when latitude, longitude or altitude has any text beyond blanks.
    const bool stationSet = !settings.Sharing.Latitude.trimmed().isEmpty() || !settings.Sharing.Longitude.trimmed().isEmpty()
                            || !settings.Altitude.trimmed().isEmpty();
    QStringList problems;
    // With all three blank there is no station and no problem is told.
    if (!station && stationSet)
        problems << QStringLiteral("The station's place is not known: ") + stationWhy;
    if (!minElevation)
        problems << elevationWhy;
    return problems.join(u' ');
}

QString MainWindow::applySharing(const SharingSettings& sharing)
{
    // The sharer is detached before it is reset, keeping the live archive attached.
    live_->SendTo(nullptr, liveArchive_.get());
    sharing_.reset();
    if (!sharing.Share)
        return {};
    QString why;
    sharing_ = StartSharing(sharing, places_.captureFolder, why);
    if (!sharing_)
        return QStringLiteral("Sharing does not start: ") + why;
    SidsSharer* sharer = sharing_->sharer.get();
    live_->SendTo(sharer, liveArchive_.get());
    connect(sharer, &SidsSharer::StateChanged, this, &MainWindow::showOutputsState);
    connect(sharer, &SidsSharer::Problem, controls_.statusLine, &QLineEdit::setText);
    // Successful sharing still returns the warning PlainHttpWarning gives for the address, which
    // is empty when it has nothing to say.
    return PlainHttpWarning(QUrl(sharing.Url));
}

// A new archive setting: the old archive's writer ends at once (what it could not write is
// told), and an import running meanwhile is cancelled, as it writes to the old one. The
// station a record is archived by is the one set when its import or reception began.
QString MainWindow::applyArchive(const Settings& settings)
{
    const ArchiveTarget target = ArchiveTargetOfSetting(settings.Archive, QDir(places_.captureFolder).filePath(DEFAULT_ARCHIVE_FILE));
    station_ = settings.Sharing.Callsign;
    // The same kind and location keeps the running writer; only the station name of later live
    // records changes.
    if (archive_ && archive_->Target().kind == target.kind && archive_->Target().location == target.location) {
        liveArchive_->SetStation(station_);
        return {};
    }
    cancelImport();
    // The fetch dialog holds the old archive, so it must go before that archive is closed.
    delete fetch_;  // it fetches into the old archive
    // The live archive sink is detached from the session and from the judge before it is reset, so
    // neither keeps a pointer to it.
    live_->SendTo(sharing_ ? sharing_->sharer.get() : nullptr, nullptr);
    judgement_->SetLiveArchive(nullptr);
    liveArchive_.reset();
    const QString lost = closeArchive();
    archiveOrbit_->SetArchive(nullptr);
    // An archive set to none closes the old one and makes no new one; only the old one's losses
    // are returned.
    if (target.kind == ArchiveTarget::Kind::None)
        return lost;
    archive_ = std::make_unique<ArchiveWriter>(target, QDir(places_.captureFolder).filePath(DEFAULT_ARCHIVE_FILE), clock_);
    archiveOrbit_->SetArchive(archive_.get());
    liveArchive_ = std::make_unique<ArchiveSink>(*archive_, ReceptionSource::Live, QString(), station_, std::nullopt);
    live_->SendTo(sharing_ ? sharing_->sharer.get() : nullptr, liveArchive_.get());
    judgement_->SetLiveArchive(liveArchive_.get());
    // What a writer told on its way out is not this one's.
    const QPointer<ArchiveWriter> writer(archive_.get());
    connect(archive_.get(), &ArchiveWriter::StateChanged, this, [this, writer](const ArchiveState& state) {
        if (writer)
            showArchiveState(state);
    });
    connect(archive_.get(), &ArchiveWriter::Notice, this, [this, writer](const QString& notice) {
        if (writer)
            controls_.statusLine->setText(QStringLiteral("The archive %1 says: %2").arg(writer->Name(), notice));
    });
    return lost;
}

QString MainWindow::applyMqtt(const MqttSettings& mqtt)
{
    // The publisher is detached while Apply may replace it, then attached again as whatever Sink()
    // now returns.
    live_->PublishTo(nullptr);
    judgement_->SetLivePublisher(nullptr);
    const QString why = mqtt_->Apply(mqtt);
    live_->PublishTo(mqtt_->Sink());
    judgement_->SetLivePublisher(mqtt_->Sink());
    return why;
}

QString MainWindow::closeArchive()
{
    // The troubles are cleared so that the next archive's first trouble is told on the status
    // line.
    archiveTroubles_.clear();
    if (!archive_)
        return {};
    const ArchiveState end = archive_->Close();
    // For example, "3 records could not be archived into" the archive's name, then the problem;
    // empty when nothing was lost.
    const QString lost = end.notArchived > 0 ? QStringLiteral("%1 records could not be archived into %2: %3")
                                                   .arg(end.notArchived).arg(archive_->Name(), end.notArchivedProblem)
                                             : QString();
    archive_.reset();
    return lost;
}

// A new trouble is told on the status line too, once.
void MainWindow::showArchiveState(const ArchiveState& state)
{
    const QStringList troubles = ArchiveTroubles(*archive_, state);
    // The same list seen again is not told again; a changed list is told once.
    if (!troubles.isEmpty() && troubles != archiveTroubles_)
        controls_.statusLine->setText(troubles.join(QStringLiteral("; ")));
    archiveTroubles_ = troubles;
    showOutputsState();
}

// Beside the connection light: how sharing goes while it runs, archiving once it has
// something to tell, and publishing while it runs.
void MainWindow::showOutputsState()
{
    QStringList states;
    if (sharing_)
        states << sharing_->sharer->StateText();
    // A running archive is shown only once it has archived, is waiting, has lost records or has
    // troubles.
    if (const ArchiveState state = archive_ ? archive_->State() : ArchiveState();
        archive_ && (state.archived > 0 || state.waitingForTeam > 0 || state.notArchived > 0 || !ArchiveTroubles(*archive_, state).isEmpty()))
        states << ArchiveStateText(*archive_, state);
    if (const QString mqtt = mqtt_->StateText(); !mqtt.isEmpty())
        states << mqtt;
    controls_.shareStateLabel->setText(states.join(QStringLiteral(" \u00b7 ")));
    // The label is hidden when no output has anything to say.
    controls_.shareStateLabel->setVisible(!states.isEmpty());
}

void MainWindow::ShowSettings()
{
    auto* dialog = new SettingsDialog(LoadSettings(places_), places_.settingsFile, this,
                                      QDir(places_.captureFolder).filePath(DEFAULT_ARCHIVE_FILE));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The saved file is read again and applied whole, so whatever the dialog wrote to disk takes
    // effect.
    connect(dialog, &SettingsDialog::Saved, this, [this] { applySettings(LoadSettings(places_)); });
    // open() shows the dialog window-modal and returns at once; the dialog deletes itself when
    // closed.
    dialog->open();
}

// One history window, on the archive as it is set when opened; closing it ends it.
HistoryWindow* MainWindow::ShowHistory()
{
    // Any earlier history window is deleted, so a reopened one sees the archive as set now.
    delete history_;
    const ArchiveTarget target = archive_ ? archive_->Target() : ArchiveTarget{};
    history_ = new HistoryWindow(target, archive_.get(), selection_->SelectedField(), texts_.Locale(), clock_, this);
    history_->SetLimits(judgement_->Fields());
    connect(judgement_.get(), &WindowJudgement::LimitsChanged, history_, &HistoryWindow::SetLimits);
    const auto showOrbit = [this] { history_->SetOrbit(orbit_->Context(), orbit_->MinElevationDeg()); };
    showOrbit();
    // With history_ as the receiver, this connection ends when that window is deleted.
    connect(orbit_, &WindowOrbit::Changed, history_, showOrbit);
    OpenBeside(*history_, *this);
    history_->show();
    return history_;
}

FetchDialog* MainWindow::FetchFromSatnogsDb()
{
    // Fetching needs an archive to write into; without one nothing opens and null is returned.
    if (!archive_) {
        controls_.statusLine->setText(QStringLiteral("Nothing is archived (ARCHIVE=NO): there is nowhere to fetch into."));
        return nullptr;
    }
    // An open fetch dialog is reused and brought to the front.
    if (!fetch_) {
        fetch_ = new FetchDialog(LoadSettings(places_), *archive_, this);
        fetch_->setAttribute(Qt::WA_DeleteOnClose);
        connect(fetch_, &FetchDialog::ElementSetsKept, orbit_, &WindowOrbit::Add);
    }
    fetch_->show();
    fetch_->raise();
    return fetch_;
}

AlarmsWindow* MainWindow::ShowAlarms()
{
    if (!alarms_) {
        // The alarms window is given the archive and station set when it opens.
        alarms_ = new AlarmsWindow(*judgement_, store_, archive_ ? archive_->Target() : ArchiveTarget{}, station_, clock_, this);
        alarms_->setAttribute(Qt::WA_DeleteOnClose);
        OpenBeside(*alarms_, *this);
    }
    alarms_->show();
    alarms_->raise();
    return alarms_;
}

void MainWindow::ShowLimits()
{
    const auto showJudged = [this] {
        view_->ShowRecordAtScrollBar();
        selection_->PlotSelectedField();
    };
    // The window makes the file with the defaults on first use: they apply from then on.
    auto* dialog = new LimitsDialog(judgement_->File(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's constructor may just have made the file, so it is loaded now for the defaults
    // to apply before any Apply.
    judgement_->Load(judgement_->File());
    showJudged();
    connect(dialog, &LimitsDialog::Applied, this, [this, showJudged](const FieldLimitSet& fields) {
        judgement_->Apply(fields);
        showJudged();
    });
    dialog->open();
}

void MainWindow::showAlarms()
{
    if (const QString latched = judgement_->LatchedText(); !latched.isEmpty())
        controls_.statusLine->setText(latched);
    view_->ShowRecordAtScrollBar();
}

void MainWindow::showConnectionState()
{
    const std::optional<int> wait = live_->Reconnection().SecondsLeft();
    // A running reconnection wait is shown in place of the client's state.
    const ConnectionLook look = wait ? LookOfReconnectWait(*wait) : LookOfConnectionState(live_->Client().State());
    controls_.connectionLight->SetFillColor(look.colour);
    controls_.connectionLabel->setText(look.text);
}

void MainWindow::switchLiveClient(bool ticked)
{
    if (!ticked) {
        live_->Stop();
        showConnectionState();
        return;
    }
    // Ticking starts from an empty store, and the store-full note may be told once again.
    clearShownRecord();
    store_.ClearRecords();
    storeFullTold_ = false;
    if (liveArchive_) {
        const KissTcpClient& client = live_->Client();
        // Live archive records name the server as host:port, with port 0 when none is known.
        liveArchive_->SetOrigin(ReceptionSource::Live,
                                QStringLiteral("%1:%2").arg(client.RemoteHost()).arg(client.RemotePort().value_or(0)));
    }
    controls_.statusLine->setText(live_->Start());
}

void MainWindow::reportDrop(const QString& why)
{
    const KissTcpClient& client = live_->Client();
    controls_.statusLine->setText(QStringLiteral("The connection to %1:%2 ended: %3; reconnecting in %4 s")
                                      .arg(client.RemoteHost(), QString::number(client.RemotePort().value_or(0)), why,
                                           QString::number(live_->Reconnection().SecondsLeft().value_or(0))));
}

void MainWindow::showLiveRecord(const TelemetryRecord& record)
{
    controls_.frameAddressLabel->setText(AddressLabel(record));
    // The scroll bar's range grows with the store so the new record can be reached.
    controls_.recordScrollBar->SetMax(store_.RecordCount());
}

// Alarms latched stay in front of what the capture log tells of each frame.
void MainWindow::showCaptureLogWritten(const QString& written)
{
    const QString latched = judgement_->LatchedText();
    const QString status = latched.isEmpty() ? written : latched + QStringLiteral(" \u00b7 ") + written;
    // The store-full note is added once, on the first log line after records start being dropped;
    // later lines show the plain status.
    if (storeFullTold_ || store_.DroppedCount() == 0) {
        controls_.statusLine->setText(status);
        return;
    }
    storeFullTold_ = true;
    controls_.statusLine->setText(
        status + QStringLiteral(" (store full: the oldest records are dropped, the newest %1 kept)").arg(TlmStore::MAX_RECORDS));
}

void MainWindow::RunImportBatch(ImportFormat format)
{
    startImport(format, chooseFiles_(format));
}

void MainWindow::ImportDropped(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        // Folders are dropped from the list; the files left go to the import as they are.
        if (!QFileInfo(path).isDir())
            files << path;
    }
    // Only when none of the files is readable is the drop refused with a note.
    if (std::none_of(files.begin(), files.end(), [](const QString& file) { return QFileInfo(file).isReadable(); })) {
        controls_.statusLine->setText(QStringLiteral("Nothing to import: drop KISS logs or SatNOGS exports, not folders"));
        return;
    }
    // ByName lets the import take each file's format from its name.
    startImport(ImportFormat::ByName, files);
}

// The store is emptied before the choice, whatever the user chooses (a cancelled dialog
// imports the last choice again). The records come when the import has read every file.
void MainWindow::startImport(ImportFormat format, const std::optional<QStringList>& chosen)
{
    controls_.grid->ShowFieldLabels();
    clearShownRecord();
    store_.ClearRecords();
    // A cancelled dialog gives no list, so the previous choice is imported again.
    if (chosen)
        chosenFiles_ = InImportOrder(*chosen);
    cancelImport();
    // A stop source stays stopped once stopped, so each import gets a fresh one.
    importStop_ = std::stop_source();
    if (archive_) {
        // An import gets its own archive sink and judge, stopped through the import's token; with
        // no archive both stay null, as cancelImport reset them.
        importArchive_ = std::make_unique<ArchiveSink>(*archive_, ReceptionSource::KissFile, QString(), station_, importStop_.get_token());
        importJudge_ = judgement_->JudgeFor(*importArchive_);
    }
    ArchiveSink* archive = importArchive_.get();
    // The live pipeline's carried reception state goes into the import, and finishImport gives it
    // back.
    import_.Start(chosenFiles_, format, live_->Pipeline().Carried(), importJudge_.get(), [archive, format](const QString& path) {
        if (archive)
            archive->SetOrigin(IsSatnogsExport(format, path) ? ReceptionSource::SatnogsExport : ReceptionSource::KissFile,
                               QFileInfo(path).absoluteFilePath());
    });
    showImportRunning(true);
}

void MainWindow::cancelImport()
{
    // Stopping the token first ends the archive sink's writes; the judge is reset before the
    // archive sink it was made over.
    importStop_.request_stop();
    import_.Cancel();
    importJudge_.reset();
    importArchive_.reset();
}

void MainWindow::finishImport(const ImportOutcome& outcome)
{
    showImportRunning(false);
    // Live records that came meanwhile follow the imported ones.
    TlmStore records = outcome.records;
    records.Append(store_);
    store_ = std::move(records);
    live_->Pipeline().Receive(outcome.carried);
    if (store_.RecordCount() > 0)
        controls_.frameAddressLabel->setText(AddressLabel(store_.Record(store_.RecordCount())));
    // A finished import with files selects the first field and shows the current record.
    if (!outcome.files.isEmpty()) {
        controls_.grid->Selector(0)->setChecked(true);
        selection_->SelectField(0);
        view_->ShowRecordAtScrollBar();
    }
    QStringList notes = outcome.notes;
    // The number read is the dropped records plus the kept ones.
    if (store_.DroppedCount() > 0)
        notes << QStringLiteral("%1 records read; the store keeps the newest %2")
                     .arg(store_.DroppedCount() + store_.RecordCount())
                     .arg(TlmStore::MAX_RECORDS);
    if (!notes.isEmpty())
        controls_.statusLine->setText(notes.join(QStringLiteral("; ")));
}

void MainWindow::showImportRunning(bool running)
{
    // The bar restarts at 0, so the next import's bar does not show the last one's end.
    controls_.importProgress->setValue(0);
    controls_.importProgress->setVisible(running);
    controls_.cancelImportButton->setVisible(running);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // The drag is taken if any of its addresses is a local file.
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Addresses that are not local files are left out.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    ImportDropped(paths);
}

void MainWindow::showRecordAt(int n)
{
    const int count = store_.RecordCount();
    // An empty store leaves the view as it is.
    if (count == 0)
        return;
    n = std::clamp(n, 1, count);
    // Setting the value the bar already has emits no change, so the view is redrawn directly.
    if (controls_.recordScrollBar->value() == n)
        view_->ShowRecordAtScrollBar();
    else
        controls_.recordScrollBar->setValue(n);
}

void MainWindow::clearShownRecord()
{
    view_->Clear();
    controls_.frameAddressLabel->clear();
    controls_.chart->ShowAllRows();
}

void MainWindow::showInfo()
{
    // A dialog is made only when none is held; otherwise the existing one is brought forward.
    if (!info_) {
        info_ = new InfoDialog(this);
        info_->show();
    }
    info_->raise();
    info_->activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    cancelImport();
    // Quitting the application also ends any other windows still open.
    QCoreApplication::quit();
}
