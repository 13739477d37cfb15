/*
 * Builds the main window's widgets at fixed places from a design measured in twips, on a
 * fixed-size client area that becomes the central widget. BuildWindowControls creates the area and
 * the field grid, then fills the top row, the chart frame, the bottom row and the menus, and
 * stores every widget and action in the returned WindowControls. Helpers give each widget an
 * object name and geometry and colour it through its palette. The widgets that share room with
 * others start hidden.
 */
#include "ui/WindowControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

#include "ui/FieldGrid.h"
#include "ui/PlainLabel.h"
#include "ui/RecordScrollBar.h"
#include "ui/StateLamp.h"
#include "ui/TelemetryChart.h"
#include "ui/Twips.h"
#include "ui/WindowLook.h"

namespace {

// 10560 by 11865 twips at 15 twips per pixel is 704 by 791 pixels.
constexpr QSize kClientArea(10560 / TWIPS_PER_PIXEL, 11865 / TWIPS_PER_PIXEL);

// Returns the same pointer, so creating, naming, placing and storing a widget fit in one
// expression.
template <typename Widget>
Widget* place(Widget* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// Both Text and WindowText get the text colour, so labels and line edits alike use it; the
// background goes to the given role (Base for line edits, whose field is painted with it), and
// autofill makes the widget paint it.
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

// A read-only, frameless line edit that never takes the focus, so it reads like a label on the
// window background.
QLineEdit* statusBox(QWidget* parent, const char* name, QRect geometry, const QColor& text)
{
    auto* box = place(new QLineEdit(parent), name, geometry);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setFocusPolicy(Qt::NoFocus);
    setColours(box, text, WindowLook::Background, QPalette::Base);
    return box;
}

void buildTopRow(WindowControls& c, QWidget* area)
{
    // FromTwips divides by 15 with integer division: 120, 120, 1215, 255 twips give a rectangle at
    // 8, 8 of 81 by 17 pixels.
    c.liveClientBox = place(new QCheckBox(QStringLiteral("TCP client"), area), "liveClientBox", FromTwips(120, 120, 1215, 255));
    setColours(c.liveClientBox, Qt::black, WindowLook::Background);
    c.connectionLight = place(new StateLamp(area), "connectionLight", FromTwips(1560, 180, 255, 135));
    c.connectionLabel = place(NewPlainLabel(area), "connectionLabel", FromTwips(1920, 120, 4215, 255));
    setColours(c.connectionLabel, WindowLook::Grey, WindowLook::Background);
    c.frameAddressLabel = place(NewPlainLabel(area), "frameAddressLabel", FromTwips(6000, 120, 4455, 255));
    // Seen only while sharing is on, in the room between the state text and the address.
    c.shareStateLabel = place(NewPlainLabel(area), "shareStateLabel", FromTwips(4440, 120, 3300, 255));
    setColours(c.shareStateLabel, WindowLook::Grey, WindowLook::Background);
    // Autofill goes off again, so the label stays transparent over what lies under it and keeps
    // only its grey text.
    c.shareStateLabel->setAutoFillBackground(false);
    c.shareStateLabel->hide();
    c.frameAddressLabel->setFont(WindowLook::SansFont(8.25, true));
    c.frameAddressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setColours(c.frameAddressLabel, WindowLook::Blue, WindowLook::Background);
    c.obcTimeLabel = place(NewPlainLabel(area), "obcTimeLabel", FromTwips(3480, 6120, 3135, 255));
    c.rxTimeLabel = place(NewPlainLabel(area), "rxTimeLabel", FromTwips(6720, 6120, 3615, 255));
    c.rxTimeLabel->setFont(WindowLook::SansFont(8.25, true));
    c.rxTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // In the grid's last row, which holds one field: right of it, between the value boxes
    // above and the reception time below.
    c.orbitLabel = place(NewPlainLabel(area), "orbitLabel", FromTwips(6720, 5925, 3615, 195));
    c.orbitLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void buildChartFrame(WindowControls& c, QWidget* area)
{
    c.chartFrame = place(new QGroupBox(area), "chartFrame", FromTwips(120, 6360, 10335, 4935));
    c.chartFrame->setFont(WindowLook::SansFont(9.75, true));
    setColours(c.chartFrame, Qt::black, WindowLook::Background);
    // Its geometry is relative to the frame, its parent; the bars box ends where the chart does
    // (9840 + 375 = 120 + 10095 across, 4560 + 255 = 240 + 4575 down), so it sits in the chart's
    // lower right corner.
    c.chart = place(new TelemetryChart(c.chartFrame), "telemetryChart", FromTwips(120, 240, 10095, 4575));
    c.barsBox = place(new QCheckBox(QStringLiteral("B"), c.chartFrame), "barsBox", FromTwips(9840, 4560, 375, 255));
    c.barsBox->setFont(area->font());
    c.barsBox->setChecked(true);
    // Kept above the chart it overlaps in the stacking order.
    c.barsBox->raise();
}

void buildBottomRow(WindowControls& c, QWidget* area)
{
    c.snapshotButton = place(new QPushButton(QStringLiteral("S"), area), "snapshotButton", FromTwips(120, 11400, 495, 315));
    c.statusLine = statusBox(area, "statusLine", FromTwips(720, 11400, 7335, 285), WindowLook::Grey);
    // A status longer than the line shows its start, where what matters most stands: setting
    // a text puts the cursor at its end.
    QObject::connect(c.statusLine, &QLineEdit::cursorPositionChanged, c.statusLine, [line = c.statusLine](int, int now) {
        // Any move away from 0 while the line lacks the focus is undone; setting 0 fires the
        // signal again with now at 0, which ends it.
        if (now != 0 && !line->hasFocus())
            line->setCursorPosition(0);
    });
    // An import's progress and its Cancel button take the end of the status line while it runs.
    c.importProgress = place(new QProgressBar(area), "importProgress", FromTwips(5040, 11415, 2160, 255));
    // With a range of 0 to 1000, a value of 500 fills half the bar.
    c.importProgress->setRange(0, 1000);
    c.importProgress->setTextVisible(false);
    c.importProgress->hide();
    c.cancelImportButton = place(new QPushButton(QStringLiteral("Cancel"), area), "cancelImportButton",
                                 FromTwips(7245, 11400, 810, 285));
    c.cancelImportButton->hide();
    // Takes the client area's text colour, which BuildWindowControls set before this row is built.
    c.positionBox = statusBox(area, "positionBox", FromTwips(8040, 11400, 975, 285), area->palette().color(QPalette::WindowText));
    c.positionBox->setAlignment(Qt::AlignRight);
    c.recordScrollBar = place(new RecordScrollBar(area), "recordScrollBar", FromTwips(9120, 11400, 1335, 375));
}

QAction* action(QMenu* menu, const QString& text, const char* name, const QKeySequence& shortcut = {})
{
    QAction* added = menu->addAction(text);
    added->setObjectName(QLatin1String(name));
    added->setShortcut(shortcut);
    return added;
}

void buildMenus(WindowControls& c, QMainWindow& window)
{
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    c.openKissFile = action(file, QStringLiteral("Open KISS File"), "openKissFileAction", QKeySequence(Qt::CTRL | Qt::Key_O));
    c.openSatnogsCsv = action(file, QStringLiteral("Open SatNOGS CSV"), "openSatnogsCsvAction",
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    c.history = action(file, QStringLiteral("History..."), "historyAction", QKeySequence(Qt::CTRL | Qt::Key_H));
    c.fetchSatnogsDb = action(file, QStringLiteral("Fetch from SatNOGS DB..."), "fetchSatnogsDbAction");
    c.loadTle = action(file, QStringLiteral("Load TLE..."), "loadTleAction");
    c.alarms = action(file, QStringLiteral("Alarms..."), "alarmsAction", QKeySequence(Qt::CTRL | Qt::Key_L));
    c.limits = action(file, QStringLiteral("Limits..."), "limitsAction");
    c.settings = action(file, QStringLiteral("Settings..."), "settingsAction");
    c.exit = action(file, QStringLiteral("Exit"), "exitAction", QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* tlm = window.menuBar()->addMenu(QStringLiteral("TLM File"));
    tlm->setObjectName(QStringLiteral("tlmFileMenu"));
    c.writeCsvFile = action(tlm, QStringLiteral("Write CSV File"), "writeCsvFileAction", QKeySequence(Qt::CTRL | Qt::Key_S));
    c.writeTlmFile = action(tlm, QStringLiteral("Write TLM File"), "writeTlmFileAction", QKeySequence(Qt::CTRL | Qt::Key_T));

    // An action straight on the menu bar, with no menu under it, so choosing it triggers it at
    // once.
    c.info = window.menuBar()->addAction(QStringLiteral("Info"));
    c.info->setObjectName(QStringLiteral("infoAction"));
}

} // namespace

WindowControls BuildWindowControls(QMainWindow& window)
{
    WindowControls c{};
    auto* area = new QWidget(&window);
    area->setObjectName(QStringLiteral("clientArea"));
    area->setFixedSize(kClientArea);
    // Coloured before the rows are built, since buildBottomRow reads this palette's text colour.
    setColours(area, Qt::black, WindowLook::Background);
    window.setCentralWidget(area);
    c.clientArea = area;
    c.grid = new FieldGrid(area);
    buildTopRow(c, area);
    buildChartFrame(c, area);
    buildBottomRow(c, area);
    buildMenus(c, window);
    return c;
}
