#include "ui/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "config/Settings.h"
#include "core/FieldLabels.h"
#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"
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

MainWindow::MainWindow(const QString& programFolder, LocaleText locale)
    : telemetry_(std::move(locale)), programFolder_(programFolder)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VORNAK Telemetry Decoder (HELDOR)"));
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowLook::SansFont(8.25));

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("ClientArea"));
    area->setFixedSize(kClientArea);
    setColours(area, Qt::black, WindowLook::Background);
    setCentralWidget(area);

    grid_ = new FieldGrid(area);
    buildTopRow(area);
    buildChartFrame(area);
    buildBottomRow(area);
    buildMenus();

    view_ = std::make_unique<RecordView>(telemetry_, *grid_, *Label3_, *Label4_, *Text2_, *HScroll1_);
    selection_ = std::make_unique<FieldSelection>(telemetry_, *grid_, *Frame1_, *HScroll1_, *view_,
                                                  *MSChart1_, *Check1_);
    connect(grid_, &FieldGrid::FieldClicked, this,
            [this](int field, bool pair) { selection_->SelectField(field, pair); });
    connect(HScroll1_, &QScrollBar::valueChanged, this, [this] { view_->HScroll1_Change(); });
    connect(Check1_, &QCheckBox::clicked, this, [this] { selection_->Check1_Click(); });

    host_ = std::make_unique<WindowSourceHost>(*this, *grid_, *selection_, *view_, *Text4_, *Text2_, log_);
    batch_ = std::make_unique<ImportBatch>(telemetry_, *host_);
    chooseFiles_ = [this](ImportFormat format) { return ChooseImportFiles(this, format); };
    client_ = new KissTcpClient(this);
    live_ = new LiveReception(telemetry_, *host_, *client_, programFolder_, Clock::System(), this);
    connect(Check5_, &QCheckBox::clicked, this, &MainWindow::Check5_Click);
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(1000);
    connect(Timer1_, &QTimer::timeout, this, [this] { Label2_->setText(Winsock_State()); });

    Form_Load(programFolder);
    exports_ = std::make_unique<ExportCommands>(
        telemetry_,
        ExportCommands::Controls{*grid_, *Label3_, *Label4_, *HScroll1_, *Text4_, *area, *Check1_, *Command1_},
        imagePath_, [this] { return batch_->ChosenFiles() + QStringList{live_->CaptureLogPath()}; });
    connect(Command1_, &QPushButton::clicked, this, [this] { exports_->SaveSnapshot(); });

    adjustSize();
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildTopRow(QWidget* area)
{
    Check5_ = place(new QCheckBox(QStringLiteral("TCP client"), area), "Check5", FromTwips(120, 120, 1215, 255));
    setColours(Check5_, Qt::black, WindowLook::Background);
    Shape10_ = place(new StateLamp(area), "Shape10", FromTwips(1560, 180, 255, 135));
    Label2_ = place(NewPlainLabel(area), "Label2", FromTwips(1920, 120, 4215, 255));
    setColours(Label2_, WindowLook::Grey, WindowLook::Background);
    Label5_ = place(NewPlainLabel(area), "Label5", FromTwips(6000, 120, 4455, 255));
    Label5_->setFont(WindowLook::SansFont(8.25, true));
    Label5_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setColours(Label5_, WindowLook::Blue, WindowLook::Background);
    Label3_ = place(NewPlainLabel(area), "Label3", FromTwips(3480, 6120, 3135, 255));
    Label4_ = place(NewPlainLabel(area), "Label4", FromTwips(6720, 6120, 3615, 255));
    Label4_->setFont(WindowLook::SansFont(8.25, true));
    Label4_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void MainWindow::buildChartFrame(QWidget* area)
{
    Frame1_ = place(new QGroupBox(area), "Frame1", FromTwips(120, 6360, 10335, 4935));
    Frame1_->setFont(WindowLook::SansFont(9.75, true));
    setColours(Frame1_, Qt::black, WindowLook::Background);
    MSChart1_ = place(new TelemetryChart(Frame1_), "MSChart1", FromTwips(120, 240, 10095, 4575));
    Check1_ = place(new QCheckBox(QStringLiteral("B"), Frame1_), "Check1", FromTwips(9840, 4560, 375, 255));
    Check1_->setFont(font());
    Check1_->setChecked(true);
    Check1_->raise();
}

void MainWindow::buildBottomRow(QWidget* area)
{
    Command1_ = place(new QPushButton(QStringLiteral("S"), area), "Command1", FromTwips(120, 11400, 495, 315));
    Text4_ = statusBox(area, "Text4", FromTwips(720, 11400, 7335, 285), WindowLook::Grey);
    Text2_ = statusBox(area, "Text2", FromTwips(8040, 11400, 975, 285),
                       palette().color(QPalette::WindowText));
    Text2_->setAlignment(Qt::AlignRight);
    HScroll1_ = place(new RecordScrollBar(area), "HScroll1", FromTwips(9120, 11400, 1335, 375));
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    QAction* openKiss = file->addAction(QStringLiteral("Open KISS File"));
    openKiss->setObjectName(QStringLiteral("MnuOpenKISSFile"));
    connect(openKiss, &QAction::triggered, this, [this] { RunImportBatch(ImportFormat::Kiss); });
    QAction* openSatnogs = file->addAction(QStringLiteral("Open SatNOGS CSV"));
    openSatnogs->setObjectName(QStringLiteral("MnuOpenServerLog"));
    connect(openSatnogs, &QAction::triggered, this, [this] { RunImportBatch(ImportFormat::Satnogs); });
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("MenuFileExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* tlm = menuBar()->addMenu(QStringLiteral("TLM File"));
    tlm->setObjectName(QStringLiteral("MnuSettings"));
    QAction* writeCsv = tlm->addAction(QStringLiteral("Write CSV File"));
    writeCsv->setObjectName(QStringLiteral("WriteCSVFile"));
    connect(writeCsv, &QAction::triggered, this, [this] { exports_->WriteCSVFile(); });
    QAction* writeTlm = tlm->addAction(QStringLiteral("Write TLM File"));
    writeTlm->setObjectName(QStringLiteral("WriteTLMFile"));
    connect(writeTlm, &QAction::triggered, this, [this] { exports_->WriteTLMFile(); });

    QAction* info = menuBar()->addAction(QStringLiteral("Info"));
    info->setObjectName(QStringLiteral("MnuInfo"));
    connect(info, &QAction::triggered, this, &MainWindow::ShowInfo);
}

void MainWindow::Form_Load(const QString& programFolder)
{
    InitFieldLabels(*grid_);

    const Settings settings = LoadSettings(programFolder);
    imagePath_ = settings.ImagePath;
    Label2_->setText(settings.ConnectionLabel);
    client_->SetServer(settings.TcpServer, settings.TcpPort);
    Command1_->setVisible(settings.ScreenshotShown);
    Text4_->setText(settings.Problems.join(u' '));

    Timer1_->start();
}

QString MainWindow::Winsock_State()
{
    const ConnectionLook look = LookOfConnectionState(client_->State());
    if (look.colour)
        Shape10_->SetFillColor(*look.colour);
    return look.text;
}

void MainWindow::ShowFrameAddress(const QString& label)
{
    Label5_->setText(label);
}

void MainWindow::RecordCountChanged(int recordCount)
{
    HScroll1_->SetMax(recordCount);
}

void MainWindow::RunImportBatch(ImportFormat format)
{
    InitFieldLabels(*grid_);
    clearShownRecord();
    telemetry_.Store.ClearRecords();
    log_.Clear();
    batch_->Run(format, chooseFiles_(format));
}

void MainWindow::Check5_Click(bool ticked)
{
    if (ticked) {
        clearShownRecord();
        live_->Start();
        Timer1_->start();
        log_.Clear();
    } else {
        live_->Stop();
        Label2_->setText(Winsock_State());
        Timer1_->stop();
    }
}

void MainWindow::clearShownRecord()
{
    view_->Clear();
    Label5_->clear();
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
