#include "ui/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>

#include "core/FieldLabels.h"
#include "sharing/SidsStation.h"
#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"
#include "sources/LiveReconnection.h"
#include "ui/Artwork.h"
#include "ui/ConnectionStates.h"
#include "ui/ExportCommands.h"
#include "ui/FieldGrid.h"
#include "ui/FieldSelection.h"
#include "ui/ImportDialog.h"
#include "ui/InfoDialog.h"
#include "ui/PlainLabel.h"
#include "ui/RecordScrollBar.h"
#include "ui/RecordView.h"
#include "ui/SettingsDialog.h"
#include "ui/StateLamp.h"
#include "ui/TelemetryChart.h"
#include "ui/Twips.h"
#include "ui/WindowSourceHost.h"
#include "ui/WindowLook.h"

namespace {

constexpr QSize kClientArea(10560 / TWIPS_PER_PIXEL, 11865 / TWIPS_PER_PIXEL);

template <typename Widget>
Widget* place(Widget* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

void setColours(QWidget* widget, const QColor& text, const QColor& background,
                QPalette::ColorRole backgroundRole = QPalette::Window)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(backgroundRole, background);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLineEdit* statusBox(QWidget* parent, const char* name, QRect geometry, const QColor& text)
{
    auto* box = place(new QLineEdit(parent), name, geometry);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setFocusPolicy(Qt::NoFocus);
    setColours(box, text, WindowLook::Background, QPalette::Base);
    return box;
}

} // namespace

MainWindow::MainWindow(const QString& programFolder, LocaleText locale, Clock& clock)
    : telemetry_(std::move(locale)), places_(ProgramPlaces::For(programFolder))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("VORNAK Telemetry Decoder (HELDOR)"));
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowLook::SansFont(8.25));

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("clientArea"));
    area->setFixedSize(kClientArea);
    setColours(area, Qt::black, WindowLook::Background);
    setCentralWidget(area);

    grid_ = new FieldGrid(area);
    buildTopRow(area);
    buildChartFrame(area);
    buildBottomRow(area);
    buildMenus();

    view_ = std::make_unique<RecordView>(telemetry_, *grid_, *obcTimeLabel_, *rxTimeLabel_, *positionBox_, *recordScrollBar_);
    selection_ = std::make_unique<FieldSelection>(telemetry_, *grid_, *chartFrame_, *recordScrollBar_, *view_,
                                                  *chart_, *barsBox_);
    connectChart();
    connect(grid_, &FieldGrid::FieldClicked, this,
            [this](int field, bool pair) { selection_->SelectField(field, pair); });
    connect(recordScrollBar_, &QScrollBar::valueChanged, this, [this] { view_->ShowRecordAtScrollBar(); });
    connect(barsBox_, &QCheckBox::clicked, this, [this] { selection_->PlotSelectedField(); });

    host_ = std::make_unique<WindowSourceHost>(*this, *grid_, *selection_, *view_, *statusLine_, *positionBox_, log_);
    batch_ = std::make_unique<ImportBatch>(telemetry_, *host_);
    chooseFiles_ = [this](ImportFormat format) { return ChooseImportFiles(this, format); };
    client_ = new KissTcpClient(this);
    live_ = new LiveReception(telemetry_, *host_, *client_, places_.captureFolder, clock, this);
    reconnection_ = std::make_unique<LiveReconnection>(*live_, clock);
    connect(liveClientBox_, &QCheckBox::clicked, this, &MainWindow::switchLiveClient);
    connect(client_, &KissTcpClient::StateChanged, this, &MainWindow::showConnectionState);
    connect(reconnection_.get(), &LiveReconnection::WaitChanged, this, &MainWindow::showConnectionState);
    connect(reconnection_.get(), &LiveReconnection::Dropped, this, &MainWindow::reportDrop);

    exports_ = std::make_unique<ExportCommands>(
        telemetry_,
        ExportCommands::Controls{*grid_, *obcTimeLabel_, *rxTimeLabel_, *statusLine_, *area, *barsBox_, *snapshotButton_},
        [this] { return batch_->ChosenFiles() + QStringList{live_->CaptureLogPath()}; });
    connect(snapshotButton_, &QPushButton::clicked, this, [this] { exports_->SaveSnapshot(); });

    loadFieldLabelsAndSettings();

    // Files dropped anywhere on the window reach it: no box takes them as text.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAcceptDrops(false);
    setAcceptDrops(true);

    adjustSize();
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildTopRow(QWidget* area)
{
    liveClientBox_ = place(new QCheckBox(QStringLiteral("TCP client"), area), "liveClientBox", FromTwips(120, 120, 1215, 255));
    setColours(liveClientBox_, Qt::black, WindowLook::Background);
    connectionLight_ = place(new StateLamp(area), "connectionLight", FromTwips(1560, 180, 255, 135));
    connectionLabel_ = place(NewPlainLabel(area), "connectionLabel", FromTwips(1920, 120, 4215, 255));
    setColours(connectionLabel_, WindowLook::Grey, WindowLook::Background);
    frameAddressLabel_ = place(NewPlainLabel(area), "frameAddressLabel", FromTwips(6000, 120, 4455, 255));
    // Seen only while sharing is on, in the room between the state text and the address.
    shareStateLabel_ = place(NewPlainLabel(area), "shareStateLabel", FromTwips(4440, 120, 3300, 255));
    setColours(shareStateLabel_, WindowLook::Grey, WindowLook::Background);
    shareStateLabel_->setAutoFillBackground(false);
    shareStateLabel_->hide();
    frameAddressLabel_->setFont(WindowLook::SansFont(8.25, true));
    frameAddressLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setColours(frameAddressLabel_, WindowLook::Blue, WindowLook::Background);
    obcTimeLabel_ = place(NewPlainLabel(area), "obcTimeLabel", FromTwips(3480, 6120, 3135, 255));
    rxTimeLabel_ = place(NewPlainLabel(area), "rxTimeLabel", FromTwips(6720, 6120, 3615, 255));
    rxTimeLabel_->setFont(WindowLook::SansFont(8.25, true));
    rxTimeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void MainWindow::buildChartFrame(QWidget* area)
{
    chartFrame_ = place(new QGroupBox(area), "chartFrame", FromTwips(120, 6360, 10335, 4935));
    chartFrame_->setFont(WindowLook::SansFont(9.75, true));
    setColours(chartFrame_, Qt::black, WindowLook::Background);
    chart_ = place(new TelemetryChart(chartFrame_), "telemetryChart", FromTwips(120, 240, 10095, 4575));
    barsBox_ = place(new QCheckBox(QStringLiteral("B"), chartFrame_), "barsBox", FromTwips(9840, 4560, 375, 255));
    barsBox_->setFont(font());
    barsBox_->setChecked(true);
    barsBox_->raise();
}

void MainWindow::buildBottomRow(QWidget* area)
{
    snapshotButton_ = place(new QPushButton(QStringLiteral("S"), area), "snapshotButton", FromTwips(120, 11400, 495, 315));
    statusLine_ = statusBox(area, "statusLine", FromTwips(720, 11400, 7335, 285), WindowLook::Grey);
    positionBox_ = statusBox(area, "positionBox", FromTwips(8040, 11400, 975, 285),
                       palette().color(QPalette::WindowText));
    positionBox_->setAlignment(Qt::AlignRight);
    recordScrollBar_ = place(new RecordScrollBar(area), "recordScrollBar", FromTwips(9120, 11400, 1335, 375));
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    QAction* openKiss = file->addAction(QStringLiteral("Open KISS File"));
    openKiss->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    openKiss->setObjectName(QStringLiteral("openKissFileAction"));
    connect(openKiss, &QAction::triggered, this, [this] { RunImportBatch(ImportFormat::Kiss); });
    QAction* openSatnogs = file->addAction(QStringLiteral("Open SatNOGS CSV"));
    openSatnogs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    openSatnogs->setObjectName(QStringLiteral("openSatnogsCsvAction"));
    connect(openSatnogs, &QAction::triggered, this, [this] { RunImportBatch(ImportFormat::Satnogs); });
    QAction* settings = file->addAction(QStringLiteral("Settings..."));
    settings->setObjectName(QStringLiteral("settingsAction"));
    connect(settings, &QAction::triggered, this, &MainWindow::ShowSettings);
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exit->setObjectName(QStringLiteral("exitAction"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* tlm = menuBar()->addMenu(QStringLiteral("TLM File"));
    tlm->setObjectName(QStringLiteral("tlmFileMenu"));
    QAction* writeCsv = tlm->addAction(QStringLiteral("Write CSV File"));
    writeCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    writeCsv->setObjectName(QStringLiteral("writeCsvFileAction"));
    connect(writeCsv, &QAction::triggered, this, [this] { exports_->WriteCsvTable(); });
    QAction* writeTlm = tlm->addAction(QStringLiteral("Write TLM File"));
    writeTlm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    writeTlm->setObjectName(QStringLiteral("writeTlmFileAction"));
    connect(writeTlm, &QAction::triggered, this, [this] { exports_->WriteTlmReport(); });

    QAction* info = menuBar()->addAction(QStringLiteral("Info"));
    info->setObjectName(QStringLiteral("infoAction"));
    connect(info, &QAction::triggered, this, &MainWindow::ShowInfo);
}

void MainWindow::loadFieldLabelsAndSettings()
{
    InitFieldLabels(*grid_);
    applySettings(LoadSettings(places_));
}

void MainWindow::applySettings(const Settings& settings)
{
    imagePath_ = settings.ImagePath;
    client_->SetServer(settings.TcpServer, settings.TcpPort);
    reconnection_->SetEnabled(settings.Reconnect);
    // The label names the server the box will connect to until it is ticked.
    if (liveClientBox_->isChecked())
        showConnectionState();
    else
        connectionLabel_->setText(settings.ConnectionLabel);
    snapshotButton_->setVisible(settings.ScreenshotShown);
    exports_->SetImagePath(imagePath_, imagePath_ == places_.pictureFolder);
    QStringList status = settings.Problems;
    if (const QString sharing = applySharing(settings.Sharing); !sharing.isEmpty())
        status << sharing;
    statusLine_->setText(status.join(u' '));
}

QString MainWindow::applySharing(const SharingSettings& sharing)
{
    sharing_.reset();
    shareStateLabel_->hide();
    if (!sharing.Share)
        return {};
    QString why;
    sharing_ = StartSharing(sharing, places_.captureFolder, why);
    if (!sharing_)
        return QStringLiteral("Sharing does not start: ") + why;
    SidsSharer* sharer = sharing_->sharer.get();
    connect(live_, &LiveReception::BeaconDecoded, sharer, &SidsSharer::Submit);
    connect(sharer, &SidsSharer::StateChanged, shareStateLabel_, &QLabel::setText);
    connect(sharer, &SidsSharer::Problem, statusLine_, &QLineEdit::setText);
    shareStateLabel_->setText(sharer->StateText());
    shareStateLabel_->show();
    return PlainHttpWarning(QUrl(sharing.Url));
}

void MainWindow::ShowSettings()
{
    auto* dialog = new SettingsDialog(LoadSettings(places_), places_.settingsFile, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SettingsDialog::Saved, this, [this] { applySettings(LoadSettings(places_)); });
    dialog->open();
}

void MainWindow::showConnectionState()
{
    const std::optional<int> wait = reconnection_->SecondsLeft();
    const ConnectionLook look = wait ? LookOfReconnectWait(*wait) : LookOfConnectionState(client_->State());
    connectionLight_->SetFillColor(look.colour);
    connectionLabel_->setText(look.text);
}

void MainWindow::ShowFrameAddress(const QString& label)
{
    frameAddressLabel_->setText(label);
}

void MainWindow::RecordCountChanged(int recordCount)
{
    recordScrollBar_->SetMax(recordCount);
}

void MainWindow::RunImportBatch(ImportFormat format)
{
    startImport(format, chooseFiles_(format));
}

void MainWindow::ImportDropped(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir())
            files << path;
    }
    if (std::none_of(files.begin(), files.end(), [](const QString& file) { return QFileInfo(file).isReadable(); })) {
        statusLine_->setText(QStringLiteral("Nothing to import: drop KISS logs or SatNOGS exports, not folders"));
        return;
    }
    startImport(ImportFormat::ByName, files);
}

// The store is emptied before the choice, whatever the user chooses (a cancelled dialog
// imports the last choice again).
void MainWindow::startImport(ImportFormat format, const std::optional<QStringList>& chosen)
{
    InitFieldLabels(*grid_);
    clearShownRecord();
    telemetry_.Store.ClearRecords();
    log_.Clear();
    batch_->Run(format, chosen);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    ImportDropped(paths);
}

void MainWindow::connectChart()
{
    chart_->SetRowDescription([this](int row) { return selection_->DescribeRow(row); });
    connect(chart_, &TelemetryChart::RowClicked, this, [this](int row) { showRecordAt(row + 1); });
    connect(chart_, &TelemetryChart::RecordStepRequested, this,
            [this](int step) { showRecordAt(recordScrollBar_->value() + step); });
    connect(chart_, &TelemetryChart::RecordEndRequested, this,
            [this](bool last) { showRecordAt(last ? telemetry_.Store.RecordCount() : 1); });
}

void MainWindow::showRecordAt(int n)
{
    const int count = telemetry_.Store.RecordCount();
    if (count == 0)
        return;
    n = std::clamp(n, 1, count);
    if (recordScrollBar_->value() == n)
        view_->ShowRecordAtScrollBar();
    else
        recordScrollBar_->setValue(n);
}

void MainWindow::switchLiveClient(bool ticked)
{
    if (ticked) {
        clearShownRecord();
        reconnection_->Start();
        log_.Clear();
    } else {
        reconnection_->Stop();
    }
}

void MainWindow::reportDrop(const QString& why)
{
    statusLine_->setText(QStringLiteral("The connection to %1:%2 ended: %3; reconnecting in %4 s")
                             .arg(client_->RemoteHost(), QString::number(client_->RemotePort().value_or(0)), why,
                                  QString::number(reconnection_->SecondsLeft().value_or(0))));
}

void MainWindow::clearShownRecord()
{
    view_->Clear();
    frameAddressLabel_->clear();
    chart_->ShowAllRows();
}

void MainWindow::ShowInfo()
{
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
    batch_->Abort();
    QCoreApplication::quit();
}
