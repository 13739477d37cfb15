/*
 * Builds the history window: range and mode controls above, a field chooser beside the chart, a
 * status line below. Records and alarm judgements come from the archive through ArchiveReader:
 * readFromArchive reads everything first, then, on each Grew from the writer, what changed from
 * its instant on, and on completion feeds records_, the orbit's instants and timeline_, then
 * rescales a range that follows now. A range choice runs through ChooseRange and showRange to the
 * chart's range, then the orbit's, so the eclipses follow the span shown. The chart reads
 * records_, timeline_ and orbit_ itself; Export reads the archive again into a file.
 */
#include "ui/history/HistoryWindow.h"

#include <utility>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QVBoxLayout>

#include "archive/Archive.h"
#include "archive/ArchiveWriter.h"
#include "export/RecordWriter.h"
#include "export/Snapshot.h"
#include "ui/Artwork.h"
#include "ui/ChartTip.h"
#include "ui/PlainLabel.h"
#include "ui/history/ArchiveReader.h"
#include "ui/history/HistoryChart.h"
#include "ui/history/HistoryFieldChooser.h"
#include "ui/history/HistoryOrbit.h"
#include "ui/history/LastPassSpan.h"
#include "ui/history/OrbitFields.h"

namespace {

// Listed in the enum's order: the combo's index is taken as the HistoryRange value, both here and
// in ChooseRange.
const QList<std::pair<HistoryRange, QString>> RANGE_CHOICES{
    {HistoryRange::LastPass, QStringLiteral("Last pass")}, {HistoryRange::Day, QStringLiteral("24 hours")},
    {HistoryRange::Week, QStringLiteral("7 days")},        {HistoryRange::Month, QStringLiteral("30 days")},
    {HistoryRange::All, QStringLiteral("All")},            {HistoryRange::Between, QStringLiteral("From/to (UTC)")},
};

// Shows and reads UTC, so toMSecsSinceEpoch gives the same instants as the rest of the window.
QDateTimeEdit* newUtcEdit(QWidget* parent, const char* name)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edit->setCalendarPopup(true);
    return edit;
}

QPushButton* newButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A path's format: JSON Lines for .jsonl and .json, else the CSV table.
RecordFormat formatOfPath(const QString& path)
{
    // .json is taken as well, though the dialog offers only .jsonl: "out.JSON" gives JSON Lines,
    // "out.txt" the CSV table.
    return path.endsWith(QStringLiteral(".jsonl"), Qt::CaseInsensitive) || path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)
               ? RecordFormat::JsonLines
               : RecordFormat::Csv;
}

} // namespace

HistoryWindow::HistoryWindow(ArchiveTarget target, ArchiveWriter* writer, int field, const LocaleText& locale, Clock& clock,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), texts_(locale), clock_(clock), orbit_(new HistoryOrbit(this)), fields_(new HistoryFieldChooser(this)),
      rangeBox_(new QComboBox(this)), from_(newUtcEdit(this, "historyFrom")), to_(newUtcEdit(this, "historyTo")),
      modeBox_(new QComboBox(this)), exportButton_(newButton(this, QStringLiteral("Export..."), "historyExport")),
      pictureButton_(newButton(this, QStringLiteral("Picture..."), "historyPicture")),
      previousAlarm_(newButton(this, QStringLiteral("Previous alarm"), "historyPreviousAlarm")),
      nextAlarm_(newButton(this, QStringLiteral("Next alarm"), "historyNextAlarm")), chart_(new HistoryChart(this)),
      status_(NewPlainLabel(this)), reader_(std::make_unique<ArchiveReader>(std::move(target)))
{
    setObjectName(QStringLiteral("historyWindow"));
    setWindowTitle(QStringLiteral("VORNAK History"));
    setWindowIcon(AppIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    rangeBox_->setObjectName(QStringLiteral("historyRange"));
    for (const auto& [range, text] : RANGE_CHOICES)
        rangeBox_->addItem(text, static_cast<int>(range));
    rangeBox_->setCurrentIndex(static_cast<int>(HistoryRange::All));
    modeBox_->setObjectName(QStringLiteral("historyMode"));
    modeBox_->addItems({QStringLiteral("Over time"), QStringLiteral("One against another")});
    status_->setObjectName(QStringLiteral("historyStatus"));
    // Between starts as the last 24 hours up to now.
    const QDateTime now = clock_.NowUtc();
    from_->setDateTime(now.addDays(-1));
    to_->setDateTime(now);

    auto* controls = new QHBoxLayout;
    controls->addWidget(NewPlainLabel(this, QStringLiteral("Range:")));
    controls->addWidget(rangeBox_);
    controls->addWidget(from_);
    controls->addWidget(to_);
    controls->addWidget(modeBox_);
    controls->addStretch();
    controls->addWidget(previousAlarm_);
    controls->addWidget(nextAlarm_);
    controls->addWidget(exportButton_);
    controls->addWidget(pictureButton_);
    auto* split = new QSplitter(this);
    split->addWidget(fields_);
    split->addWidget(chart_);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 880});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(split, 1);
    layout->addWidget(status_);
    resize(1100, 640);

    // The chart keeps pointers to these members and reads them as it paints.
    chart_->SetRecords(&records_);
    chart_->SetTimeline(&timeline_);
    chart_->SetOrbit(orbit_);
    // Ready only repaints: the chart reads the orbit's latest results when it paints.
    connect(orbit_, &HistoryOrbit::Ready, chart_, qOverload<>(&QWidget::update));
    chart_->SetRecordDescription([this](std::size_t n) { return DescribeRecord(n); });
    // A cancelled dialog gives an empty path, which is taken as no choice.
    chooseSave_ = [this](const QString& caption, const QString& filter) -> std::optional<QString> {
        const QString path = QFileDialog::getSaveFileName(this, caption, QString(), filter);
        return path.isEmpty() ? std::nullopt : std::optional(path);
    };
    // Ticked before ChosenChanged is connected; the showChosen at the constructor's end charts it.
    fields_->Choose({field});
    connect(fields_, &HistoryFieldChooser::ChosenChanged, this, &HistoryWindow::showChosen);
    // activated comes only from the user, so ChooseRange setting the index does not call back
    // here.
    connect(rangeBox_, &QComboBox::activated, this, [this] {
        ChooseRange(static_cast<HistoryRange>(rangeBox_->currentData().toInt()),
                    {from_->dateTime().toMSecsSinceEpoch(), to_->dateTime().toMSecsSinceEpoch()});
    });
    for (QDateTimeEdit* edit : {from_, to_}) {
        // Each finished edit applies both ends again, and only while the range is Between.
        connect(edit, &QDateTimeEdit::editingFinished, this, [this] {
            if (range_ == HistoryRange::Between)
                ChooseRange(HistoryRange::Between, {from_->dateTime().toMSecsSinceEpoch(), to_->dateTime().toMSecsSinceEpoch()});
        });
    }
    connect(modeBox_, &QComboBox::activated, this, [this](int index) { ShowOneAgainstAnother(index == 1); });
    connect(previousAlarm_, &QPushButton::clicked, this, &HistoryWindow::ShowPreviousAlarm);
    connect(nextAlarm_, &QPushButton::clicked, this, &HistoryWindow::ShowNextAlarm);
    connect(exportButton_, &QPushButton::clicked, this, &HistoryWindow::Export);
    connect(pictureButton_, &QPushButton::clicked, this, &HistoryWindow::SavePicture);
    // Without a writer the window reads the archive once, when it opens.
    if (writer)
        connect(writer, &ArchiveWriter::Grew, this, [this](const TimeRange& range) { readFromArchive(range.sinceMs); });
    // No records are held yet, so All stands as the last 24 hours until readFromArchive's results
    // rescale it through showRange.
    ChooseRange(HistoryRange::All);
    showChosen();
    readFromArchive(std::nullopt);
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::ChooseFields(const QList<int>& fields)
{
    fields_->Choose(fields);
    // Charts the new choice at once, as Choose tells no change.
    showChosen();
}

void HistoryWindow::ChooseRange(HistoryRange range, TimeSpan between)
{
    range_ = range;
    // The enum's value is the combo's index, which RANGE_CHOICES keeps in order.
    rangeBox_->setCurrentIndex(static_cast<int>(range));
    from_->setEnabled(range == HistoryRange::Between);
    to_->setEnabled(range == HistoryRange::Between);
    if (range == HistoryRange::Between) {
        from_->setDateTime(QDateTime::fromMSecsSinceEpoch(between.fromMs, Qt::UTC));
        to_->setDateTime(QDateTime::fromMSecsSinceEpoch(between.toMs, Qt::UTC));
    }
    showRange();
    chart_->ShowWholeRange();
    showRecords();
}

void HistoryWindow::ShowOneAgainstAnother(bool on)
{
    // Setting the index emits no activated, so showChosen is called here.
    modeBox_->setCurrentIndex(on ? 1 : 0);
    showChosen();
}

void HistoryWindow::SetLimits(const FieldLimitSet& limits)
{
    chart_->SetLimits(limits);
}

void HistoryWindow::SetOrbit(const OrbitContext& context, double minElevationDeg)
{
    minElevationDeg_ = minElevationDeg;
    orbit_->SetContext(context);
    fields_->OfferOrbit(context.orbit != nullptr, context.ownStation.has_value());
    // Only the last pass depends on the orbit and station, as showRange works it out from them.
    if (range_ == HistoryRange::LastPass)
        showRange();
    chart_->update();
}

// The alarm last shown while the view stays where it was moved to, else the view's middle:
// where the range's edge held the view, the next alarm is still the one after it.
qint64 HistoryWindow::alarmSearchFrom() const
{
    // Right after showAlarm the view matches alarmView_, so the search goes on from the alarm
    // shown; once the view has moved, it starts from the view's middle.
    return alarmView_ == std::pair(chart_->ViewFromMs(), chart_->ViewToMs()) ? alarmShownMs_
                                                                              : (chart_->ViewFromMs() + chart_->ViewToMs()) / 2;
}

void HistoryWindow::ShowNextAlarm()
{
    const std::optional<AlarmSpan> next = timeline_.Next(chart_->Fields(), alarmSearchFrom());
    // An alarm beginning at or after the range's end counts as none.
    showAlarm(next && next->fromMs < chart_->RangeToMs() ? next : std::nullopt);
}

void HistoryWindow::ShowPreviousAlarm()
{
    const std::optional<AlarmSpan> previous = timeline_.Previous(chart_->Fields(), alarmSearchFrom());
    // One that ended before the range's start counts as none.
    showAlarm(previous && previous->toMs >= chart_->RangeFromMs() ? previous : std::nullopt);
}

void HistoryWindow::showAlarm(const std::optional<AlarmSpan>& alarm)
{
    if (!alarm) {
        status_->setText(QStringLiteral("No more alarms of the fields charted that way"));
        return;
    }
    chart_->CentreOn(alarm->fromMs);
    // Taken from the chart after CentreOn, so alarmSearchFrom compares against the view that call
    // produced.
    alarmView_ = std::pair(chart_->ViewFromMs(), chart_->ViewToMs());
    alarmShownMs_ = alarm->fromMs;
    const auto utc = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    const QString named = QStringLiteral("%1 %2").arg(FieldCaption(alarm->field), SeverityName(alarm->severity));
    // STANDING as the end marks an alarm not yet over.
    status_->setText(alarm->toMs == AlarmSpan::STANDING ? QStringLiteral("%1 since %2 UTC").arg(named, utc(alarm->fromMs))
                                                        : QStringLiteral("%1 from %2 to %3 UTC").arg(named, utc(alarm->fromMs), utc(alarm->toMs)));
}

void HistoryWindow::enableAlarmButtons()
{
    // Alarms are stepped through only in the over-time chart.
    const bool any = chart_->ChartMode() == HistoryChart::Mode::OverTime && timeline_.HasAlarms(chart_->Fields());
    previousAlarm_->setEnabled(any);
    nextAlarm_->setEnabled(any);
}

void HistoryWindow::showChosen()
{
    const bool against = modeBox_->currentIndex() == 1;
    chart_->ShowFields(fields_->Chosen(), against ? HistoryChart::Mode::OneAgainstAnother : HistoryChart::Mode::OverTime);
    enableAlarmButtons();
    showRecords();
}

// The last pass as the orbit has it where the orbit and the station are known, else as the
// receptions tell it.
void HistoryWindow::showRange()
{
    const qint64 nowMs = clock_.NowUtc().toMSecsSinceEpoch();
    const OrbitContext& context = orbit_->Context();
    std::optional<TimeSpan> span;
    // SpanOfLastPass may give none; then the receptions decide.
    if (range_ == HistoryRange::LastPass && context.orbit && context.ownStation)
        span = SpanOfLastPass(*context.orbit, *context.ownStation, minElevationDeg_, nowMs);
    if (!span)
        span = SpanOfRange(range_, nowMs, records_.Times(), {from_->dateTime().toMSecsSinceEpoch(), to_->dateTime().toMSecsSinceEpoch()});
    chart_->SetRange(span->fromMs, span->toMs);
    // The eclipses are asked for over the span the chart now holds.
    orbit_->SetRange({chart_->RangeFromMs(), chart_->RangeToMs()});
}

void HistoryWindow::showRecords()
{
    // Only before any record arrives; later reads keep the count showing.
    if (reading_ && records_.Count() == 0) {
        status_->setText(QStringLiteral("Reading the archive..."));
        return;
    }
    QString text = QStringLiteral("%1 records in the archive").arg(QLocale::c().toString(static_cast<qlonglong>(records_.Count())));
    if (chart_->ChartMode() == HistoryChart::Mode::OneAgainstAnother && chart_->Fields().size() < 2)
        text += QStringLiteral("; choose two fields to plot one against the other (the first across, the second up)");
    status_->setText(text);
}

QString HistoryWindow::Status() const
{
    return status_->text();
}

QString HistoryWindow::DescribeRecord(std::size_t n) const
{
    const TelemetryRecord record = records_.Record(n);
    QList<int> telemetry = chart_->Fields();
    // Telemetry lines come from the record's frame, orbit lines from the orbit's values for record
    // n, which are empty while still being worked out.
    telemetry.removeIf([](int field) { return IsOrbitField(field); });
    return record.reception.text + ChartTipValues(texts_, record, telemetry)
           + OrbitTipValues(chart_->Fields(), orbit_->FieldValues(), n);
}

// The first read takes everything; later ones what the archive gained, from its earliest
// instant on. Asked while a read runs, the earliest of the instants asked for is read next.
void HistoryWindow::readFromArchive(std::optional<qint64> since)
{
    if (reading_) {
        // An empty readAgain_ means no read waits; one holding nullopt means a read of everything.
        // With 5,000 waiting, asking for 3,000 gives 3,000; asking for everything always wins; a
        // waiting read of everything is kept.
        const bool earlier = !readAgain_ || !since || (*readAgain_ && *since < **readAgain_);
        if (earlier)
            readAgain_ = since;
        return;
    }
    reading_ = true;
    readAgain_.reset();
    auto read = std::make_shared<HistoryRecords>();
    auto problem = std::make_shared<QString>();
    // The alarms and events read whole each time: a year holds thousands, not millions.
    auto judged = std::make_shared<Judgements>();
    // The first callable gets the archive, or null with a reason, and reads; the second applies
    // what was read. The shared pointers carry the results between them.
    reader_->Run(
        [since, read, judged, problem](Archive* archive, const QString& why) {
            *problem = why;
            // A failed read empties what was read, so ReplaceFrom then drops the records from
            // `since` on.
            if (archive && !archive->ReadFrames(TimeRange{since, std::nullopt},
                                                [&read](const BeaconFrame& frame, qint64 utcMs) { read->Add(frame, utcMs); }, *problem))
                *read = {};
            // Judgements are read only when the frames came without a problem.
            if (archive && problem->isEmpty() && !archive->ReadJudgements(TimeRange{}, *judged, *problem))
                *judged = {};
        },
        [this, since, read, judged, problem] {
            reading_ = false;
            // No `since` becomes the lowest instant, so lower_bound keeps no record and every one
            // is replaced.
            records_.ReplaceFrom(since.value_or(std::numeric_limits<qint64>::min()), std::move(*read));
            // The orbit keeps its values for the records before `since` and works out the rest.
            orbit_->SetTimes(records_.Times(), since.value_or(std::numeric_limits<qint64>::min()));
            timeline_.Set(*judged);
            enableAlarmButtons();
            if (RangeFollowsNow(range_))
                showRange();
            chart_->update();
            showRecords();
            // Set after showRecords, so the problem is what stays on the status line.
            if (!problem->isEmpty())
                status_->setText(QStringLiteral("Cannot read the archive: ") + *problem);
            // Cleared before the call, so that read starts instead of queueing itself again.
            if (const std::optional<std::optional<qint64>> again = std::exchange(readAgain_, std::nullopt))
                readFromArchive(*again);
        });
    // Shows the reading note while no records are held yet.
    showRecords();
}

void HistoryWindow::Export()
{
    // One export at a time; a click while one runs does nothing.
    if (exporting_)
        return;
    const std::optional<QString> path =
        chooseSave_(QStringLiteral("Export the records in view"), QStringLiteral("CSV table (*.csv);;JSON Lines (*.jsonl)"));
    if (!path)
        return;
    exporting_ = true;
    // Only the records in the chart's current view are exported.
    const TimeRange range{chart_->ViewFromMs(), chart_->ViewToMs()};
    auto result = std::make_shared<ExportResult>(ExportResult{*path, false, {}});
    auto written = std::make_shared<qint64>(0);
    status_->setText(QStringLiteral("Exporting to %1...").arg(*path));
    // A copy of the context goes with the job, so a later SetOrbit does not change what it writes.
    auto orbit = std::make_shared<const OrbitContext>(orbit_->Context());
    reader_->Run(
        [this, range, result, written, orbit](Archive* archive, const QString& why) {
            // QSaveFile replaces the file only on commit, so a failed export leaves any earlier
            // file as it was.
            QSaveFile file(result->path);
            if (!archive) {
                result->error = why.isEmpty() ? QStringLiteral("the archive holds no records yet") : why;
                return;
            }
            if (!file.open(QIODevice::WriteOnly)) {
                result->error = file.errorString();
                return;
            }
            // The format follows the chosen path's extension, not the dialog's filter.
            const std::unique_ptr<RecordWriter> writer = MakeRecordWriter(formatOfPath(result->path), file, texts_, orbit);
            writer->Start();
            QString readProblem;
            const bool read = archive->ReadFirstReceptions(range, [&](const TelemetryRecord& record) {
                writer->Take(record);
                ++*written;
            }, readProblem);
            // End's text becomes the error; an empty one means the file is whole.
            result->error = read ? writer->End() : readProblem;
            if (result->error.isEmpty() && !file.commit())
                result->error = file.errorString();
            result->written = result->error.isEmpty();
        },
        [this, result, written] {
            exporting_ = false;
            // The count is shown only once the file was committed.
            status_->setText(result->written ? QStringLiteral("%1 records: %2").arg(*written).arg(result->StatusText())
                                             : result->StatusText());
        });
}

void HistoryWindow::SavePicture()
{
    const std::optional<QString> path = chooseSave_(QStringLiteral("Save the chart as a picture"), QStringLiteral("PNG picture (*.png)"));
    if (path)
        status_->setText(SnapshotStatusText(SavePictureAsPng(chart_->grab().toImage(), *path)));
}
