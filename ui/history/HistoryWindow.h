#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "archive/ArchiveTarget.h"
#include "core/FieldTexts.h"
#include "core/time/Clock.h"
#include "limits/FieldLimits.h"
#include "orbit/ReceptionOrbit.h"
#include "ui/history/AlarmTimeline.h"
#include "ui/history/HistoryRanges.h"
#include "ui/history/HistoryRecords.h"

class ArchiveReader;
class ArchiveWriter;
class HistoryChart;
class HistoryFieldChooser;
class HistoryOrbit;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;

// "VORNAK History": the archive's fields over any range, from a pass to years. The archive
// is read whole once, off the window's thread, then again from the earliest instant of
// every batch the writer adds on, so that whatever the archive gains while it is open (live
// frames, a fetch or an import of older ones) is shown within a second.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // `writer`, where there is one, tells when and where the archive has grown.
    HistoryWindow(ArchiveTarget target, ArchiveWriter* writer, int field, const LocaleText& locale, Clock& clock,
                  QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // The save dialog: the chosen path, or none when cancelled.
    using SaveChooser = std::function<std::optional<QString>(const QString& caption, const QString& filter)>;
    void SetSaveChooser(SaveChooser chooser) { chooseSave_ = std::move(chooser); }

    void ChooseFields(const QList<int>& fields);
    void ChooseRange(HistoryRange range, TimeSpan between = {});
    void ShowOneAgainstAnother(bool on);
    // The limits drawn in the chart's lanes.
    void SetLimits(const FieldLimitSet& limits);
    // The window's orbit and station: the eclipses, the orbit's fields and the last pass.
    void SetOrbit(const OrbitContext& context, double minElevationDeg);
    // The view moved to the next or the previous alarm of the fields charted, which the
    // status line names.
    void ShowNextAlarm();
    void ShowPreviousAlarm();
    // The records in view, read from the archive, as the CSV table (.csv) or JSON Lines (.jsonl).
    void Export();
    // The chart as a PNG picture.
    void SavePicture();

    bool IsReading() const { return reading_; }
    bool IsExporting() const { return exporting_; }
    const HistoryRecords& Records() const { return records_; }
    const AlarmTimeline& Timeline() const { return timeline_; }
    const HistoryOrbit& ShownOrbit() const { return *orbit_; }
    const HistoryFieldChooser& FieldChooser() const { return *fields_; }
    HistoryChart& Chart() const { return *chart_; }
    QString Status() const;
    // The tip's text for record n.
    QString DescribeRecord(std::size_t n) const;

private:
    // The archive from `since` on (none: all of it) read again.
    void readFromArchive(std::optional<qint64> since);
    void showRecords();
    void showChosen();
    void showRange();
    qint64 alarmSearchFrom() const;
    void showAlarm(const std::optional<AlarmSpan>& alarm);
    void enableAlarmButtons();

    FieldTexts texts_;
    Clock& clock_;
    HistoryRecords records_;
    AlarmTimeline timeline_;
    // The view an alarm was last shown in, and the alarm's start.
    std::optional<std::pair<qint64, qint64>> alarmView_;
    qint64 alarmShownMs_ = 0;
    HistoryRange range_ = HistoryRange::All;
    HistoryOrbit* orbit_;
    double minElevationDeg_ = 0;
    HistoryFieldChooser* fields_;
    QComboBox* rangeBox_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QComboBox* modeBox_;
    QPushButton* exportButton_;
    QPushButton* pictureButton_;
    QPushButton* previousAlarm_;
    QPushButton* nextAlarm_;
    HistoryChart* chart_;
    QLabel* status_;
    SaveChooser chooseSave_;
    bool reading_ = false;
    // What to read again once the read running has ended: from when, or none.
    std::optional<std::optional<qint64>> readAgain_;
    bool exporting_ = false;
    // Last: it ends, and its jobs with it, before anything they use.
    std::unique_ptr<ArchiveReader> reader_;
};
