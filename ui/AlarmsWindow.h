#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "archive/Archive.h"
#include "archive/ArchiveTarget.h"
#include "core/time/Clock.h"
#include "limits/Judgements.h"

class ArchiveReader;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TlmStore;
class WindowJudgement;

// "Alarms...": the alarms (field, severity, start, end, worst value, acknowledged) and events
// of the records in the window's store, judged with the limits as they are, or of a range
// of the archive. Selected alarms, or all, are acknowledged: in the archive where it holds
// them, and in the window, where a live alarm then no longer stands on the status line.
class AlarmsWindow : public QWidget {
    Q_OBJECT
public:
    AlarmsWindow(WindowJudgement& judgement, const TlmStore& store, ArchiveTarget archive, QString station, Clock& clock,
                 QWidget* parent = nullptr);
    ~AlarmsWindow() override;

    // What the store's records give, now and as live alarms change.
    void ShowStore();
    // What the archive holds over the range; told by Shown once read.
    void ShowArchive(const TimeRange& range);
    void AcknowledgeSelected();
    void AcknowledgeAll();

    const Judgements& Listed() const { return listed_; }
    QTableWidget* AlarmTable() const { return alarms_; }
    QTableWidget* EventTable() const { return events_; }

signals:
    // The lists show what was asked for (the archive's, once read).
    void Shown();

private:
    void acknowledge(const std::vector<AlarmRow>& alarms);
    void list(const Judgements& judged);
    void showChosen();

    WindowJudgement& judgement_;
    const TlmStore& store_;
    ArchiveTarget archive_;
    QString station_;
    Clock& clock_;
    std::optional<TimeRange> archiveRange_;  // none: the store's records are listed
    Judgements listed_;
    QRadioButton* storeChoice_;
    QRadioButton* archiveChoice_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QLabel* status_;
    QTableWidget* alarms_;
    QTableWidget* events_;
    QPushButton* acknowledge_;
    QPushButton* acknowledgeAll_;
    // Last: it ends before anything its jobs use.
    std::unique_ptr<ArchiveReader> reader_;
};
