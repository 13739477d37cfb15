/*
 * Implements FrameSourceHost by passing each request to a part of the main window held by
 * reference, so each of those parts must outlive the host.
 */
#pragma once

#include "sources/FrameSourceHost.h"

class FieldGrid;
class FieldSelection;
class ProcessingLog;
class QLineEdit;
class RecordView;

// The main window as the frame sources see it.
class WindowSourceHost final : public FrameSourceHost {
public:
    WindowSourceHost(BeaconListener& listener, FieldGrid& grid, FieldSelection& selection,
                     RecordView& view, QLineEdit& status, QLineEdit& progress, ProcessingLog& log);
    ~WindowSourceHost() override;

    BeaconListener* Listener() override { return &listener_; }
    // Decoded records need no action from this host.
    void RecordDecoded(int) override {}
    void SelectFirstField() override;
    void ReselectField() override;
    void SetStatus(const QString& text) override;
    void SetProgress(const QString& text) override;
    // Log lines are always kept here and go to log_.
    bool KeepsLog() const override { return true; }
    void AppendLog(const QString& line) override;
    void SetBusy(bool busy) override;
    bool Yield() override;

private:
    BeaconListener& listener_;
    FieldGrid& grid_;
    FieldSelection& selection_;
    RecordView& view_;
    QLineEdit& status_;
    QLineEdit& progress_;
    ProcessingLog& log_;
    // Whether this host currently holds the wait cursor override.
    bool busy_ = false;
};
