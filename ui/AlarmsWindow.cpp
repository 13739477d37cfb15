/*
 * Lists the alarms and events either of the window's store, as the judgement gives them, or of an
 * archive range, and acknowledges them. archiveRange_ tells which is shown: when it is empty, the
 * store is shown and is relisted on each LatchedChanged; when it is set, the archive is read
 * through reader_, and a result is listed only while the range still matches. list keeps a copy in
 * listed_, filled in table order, so a table row number indexes listed_.alarms directly.
 * Acknowledging writes to the judgement at once and, while an archive range is shown, to the
 * archive afterwards, then reads it again.
 */
#include "ui/AlarmsWindow.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/BeaconFormat.h"
#include "core/TlmStore.h"
#include "limits/JudgementText.h"
#include "ui/PlainLabel.h"
#include "ui/WindowJudgement.h"
#include "ui/WindowLook.h"
#include "ui/history/ArchiveReader.h"

namespace {

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString instantText(const std::optional<qint64>& utcMs)
{
    return utcMs ? QDateTime::fromMSecsSinceEpoch(*utcMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC")
                 : QString();
}

// The value as the record view shows it: a word for a field shown as words, else the number
// with its unit.
QString valueText(int field, double value)
{
    const FieldDef& def = BeaconFormat::FIELDS[static_cast<std::size_t>(field)];
    // The value is truncated to pick a word, so 1.0 with words {off, on} gives on; a negative
    // value, or one past the last word, falls through to the number.
    const auto index = static_cast<std::size_t>(value);
    if (!def.words.empty() && value >= 0 && index < def.words.size())
        return latin1(def.words[index]);
    // The shortest form gives the fewest digits that read back as the same double, joined to the
    // unit by a space, as in 6.6 V.
    return QString::number(value, 'g', QLocale::FloatingPointShortest) + (def.unit.empty() ? QString() : u' ' + latin1(def.unit));
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable, cells can be selected but not typed over.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QTableWidget* table(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* made = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    made->setObjectName(QLatin1String(name));
    made->setHorizontalHeaderLabels(headers);
    made->verticalHeader()->hide();
    // Whole-row selection is what AcknowledgeSelected reads through selectedRows.
    made->setSelectionBehavior(QAbstractItemView::SelectRows);
    made->horizontalHeader()->setStretchLastSection(true);
    return made;
}

QDateTimeEdit* instantEdit(QWidget* parent, const QDateTime& at)
{
    auto* edit = new QDateTimeEdit(at, parent);
    // The edits work in UTC, so showChosen's epoch milliseconds match the UTC instants the archive
    // lists.
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

AlarmsWindow::AlarmsWindow(WindowJudgement& judgement, const TlmStore& store, ArchiveTarget archive, QString station, Clock& clock,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), judgement_(judgement), store_(store), archive_(std::move(archive)), station_(std::move(station)),
      clock_(clock), reader_(std::make_unique<ArchiveReader>(archive_))
{
    setObjectName(QStringLiteral("alarmsWindow"));
    setWindowTitle(QStringLiteral("Alarms"));
    const QDateTime now = clock.NowUtc();
    storeChoice_ = new QRadioButton(QStringLiteral("Records in the window"), this);
    archiveChoice_ = new QRadioButton(QStringLiteral("Archive from"), this);
    // The archive range starts at seven days before the clock's now and ends one hour after it.
    from_ = instantEdit(this, now.addDays(-7));
    to_ = instantEdit(this, now.addSecs(3600));
    auto* show = new QPushButton(QStringLiteral("Show"), this);
    storeChoice_->setChecked(true);
    // With no archive, the archive choice stays disabled and the store choice stays checked.
    archiveChoice_->setEnabled(archive_.kind != ArchiveTarget::Kind::None);
    status_ = NewPlainLabel(this);
    alarms_ = table(this, "alarmTable", {QStringLiteral("Field"), QStringLiteral("Severity"), QStringLiteral("Start"), QStringLiteral("End"),
                                         QStringLiteral("Worst value"), QStringLiteral("Acknowledged")});
    events_ = table(this, "eventTable", {QStringLiteral("Time"), QStringLiteral("Event"), QStringLiteral("Detail")});
    acknowledge_ = new QPushButton(QStringLiteral("Acknowledge"), this);
    acknowledgeAll_ = new QPushButton(QStringLiteral("Acknowledge all"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);

    auto* source = new QHBoxLayout;
    source->addWidget(storeChoice_);
    source->addWidget(archiveChoice_);
    source->addWidget(from_);
    source->addWidget(NewPlainLabel(this, QStringLiteral("to")));
    source->addWidget(to_);
    source->addWidget(show);
    source->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(acknowledge_);
    buttons->addWidget(acknowledgeAll_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addWidget(status_);
    layout->addWidget(NewPlainLabel(this, QStringLiteral("Alarms")));
    layout->addWidget(alarms_, 3);
    layout->addWidget(NewPlainLabel(this, QStringLiteral("Events")));
    layout->addWidget(events_, 2);
    layout->addLayout(buttons);
    resize(760, 520);

    connect(show, &QPushButton::clicked, this, &AlarmsWindow::showChosen);
    connect(storeChoice_, &QRadioButton::clicked, this, &AlarmsWindow::showChosen);
    connect(acknowledge_, &QPushButton::clicked, this, &AlarmsWindow::AcknowledgeSelected);
    connect(acknowledgeAll_, &QPushButton::clicked, this, &AlarmsWindow::AcknowledgeAll);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Live changes relist only the store; a listed archive range stays as it was read.
    connect(&judgement_, &WindowJudgement::LatchedChanged, this, [this] {
        if (!archiveRange_)
            ShowStore();
    });
    ShowStore();
}

AlarmsWindow::~AlarmsWindow() = default;

void AlarmsWindow::showChosen()
{
    if (storeChoice_->isChecked())
        ShowStore();
    else
        ShowArchive({from_->dateTime().toMSecsSinceEpoch(), to_->dateTime().toMSecsSinceEpoch()});
}

void AlarmsWindow::ShowStore()
{
    // Clearing the range marks the store as shown, so an archive read still under way finds its
    // range changed and drops its result.
    archiveRange_.reset();
    storeChoice_->setChecked(true);
    status_->setText(QStringLiteral("The %1 records in the window, judged by %2").arg(store_.RecordCount()).arg(judgement_.File()));
    list(judgement_.OfStore(store_));
    emit Shown();
}

void AlarmsWindow::ShowArchive(const TimeRange& range)
{
    archiveRange_ = range;
    archiveChoice_->setChecked(true);
    status_->setText(QStringLiteral("Reading the archive..."));
    // These are shared so that the reading job and the listing callback see the same result and
    // reason.
    auto read = std::make_shared<Judgements>();
    auto problem = std::make_shared<QString>();
    reader_->Run(
        [range, read, problem](Archive* archive, const QString& why) {
            *problem = why;
            // A failed read empties what was read, so nothing partial is listed; with no archive
            // at all, only the reason passed in is kept.
            if (archive && !archive->ReadJudgements(range, *read, *problem))
                *read = {};
        },
        [this, range, read, problem] {
            // The range has changed since this read began: asking for range A and then B drops A's
            // late answer, and a switch to the store drops both.
            if (archiveRange_ != range)
                return;
            status_->setText(problem->isEmpty() ? QStringLiteral("The archive's alarms and events from %1 to %2")
                                                      .arg(instantText(range.sinceMs), instantText(range.untilMs))
                                                : QStringLiteral("Cannot read the archive: ") + *problem);
            list(*read);
            emit Shown();
        });
}

void AlarmsWindow::list(const Judgements& judged)
{
    // This copy is what acknowledgement picks rows from.
    listed_ = judged;
    alarms_->setRowCount(static_cast<int>(judged.alarms.size()));
    for (int row = 0; row < alarms_->rowCount(); ++row) {
        const AlarmRow& alarm = judged.alarms[static_cast<std::size_t>(row)];
        auto* severity = cell(SeverityName(alarm.severity));
        severity->setBackground(alarm.severity == Severity::Red ? WindowLook::AlarmRed : WindowLook::AlarmYellow);
        alarms_->setItem(row, 0, cell(latin1(BeaconFormat::FIELDS[static_cast<std::size_t>(alarm.field)].caption)));
        alarms_->setItem(row, 1, severity);
        alarms_->setItem(row, 2, cell(instantText(alarm.startMs)));
        // An alarm with no end frame still stands, so no end time is shown.
        alarms_->setItem(row, 3, cell(alarm.endFrame ? instantText(alarm.endMs) : QStringLiteral("stands")));
        alarms_->setItem(row, 4, cell(valueText(alarm.field, alarm.worstValue)));
        alarms_->setItem(row, 5, cell(alarm.acknowledgedMs ? QStringLiteral("%1 by %2").arg(instantText(alarm.acknowledgedMs), alarm.acknowledgedBy)
                                                           : QString()));
    }
    events_->setRowCount(static_cast<int>(judged.events.size()));
    for (int row = 0; row < events_->rowCount(); ++row) {
        const TelemetryEvent& event = judged.events[static_cast<std::size_t>(row)];
        events_->setItem(row, 0, cell(instantText(event.at.rxMs)));
        events_->setItem(row, 1, cell(EventKindName(event.kind)));
        events_->setItem(row, 2, cell(event.detail));
    }
    alarms_->resizeColumnsToContents();
    events_->resizeColumnsToContents();
}

void AlarmsWindow::AcknowledgeSelected()
{
    std::vector<AlarmRow> chosen;
    for (const QModelIndex& row : alarms_->selectionModel()->selectedRows())
        chosen.push_back(listed_.alarms.at(static_cast<std::size_t>(row.row())));
    acknowledge(chosen);
}

void AlarmsWindow::AcknowledgeAll()
{
    acknowledge(listed_.alarms);
}

// The window's acknowledgement at once; the archive's, where it is listed, off the window's
// thread, then listed again.
void AlarmsWindow::acknowledge(const std::vector<AlarmRow>& alarms)
{
    // One instant is used for every alarm acknowledged in this call.
    const qint64 now = clock_.NowUtc().toMSecsSinceEpoch();
    std::vector<AlarmRow> open;
    for (const AlarmRow& alarm : alarms) {
        // Alarms already acknowledged are skipped, so their time and station are not overwritten.
        if (!alarm.acknowledgedMs)
            open.push_back(alarm);
    }
    for (const AlarmRow& alarm : open)
        judgement_.Acknowledge(alarm, now, station_);
    // With the store shown, it is relisted at once; with an archive range and nothing open, there
    // is nothing to write.
    if (!archiveRange_ || open.empty()) {
        if (!archiveRange_)
            ShowStore();
        return;
    }
    auto problem = std::make_shared<QString>();
    reader_->Run(
        [open, now, station = station_, problem](Archive* archive, const QString& why) {
            *problem = why;
            for (const AlarmRow& alarm : open) {
                // Stops at the first alarm the archive refuses, leaving the rest unacknowledged
                // there, with the reason in problem.
                if (archive && !archive->Acknowledge(alarm.field, alarm.firstFrame, now, station, *problem))
                    return;
            }
        },
        [this, problem, range = *archiveRange_] {
            if (problem->isEmpty())
                ShowArchive(range);
            else
                status_->setText(QStringLiteral("Cannot acknowledge in the archive: ") + *problem);
        });
}
