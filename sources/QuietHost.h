#pragma once

#include "sources/FrameSourceHost.h"

// A host that ignores every call: for runs without a window that want only the records
// (the command-line decoder builds on it; benchmarks, fuzz targets).
class QuietHost : public FrameSourceHost {
public:
    BeaconListener* Listener() override { return nullptr; }
    void RecordDecoded(int) override {}
    void SelectFirstField() override {}
    void ReselectField() override {}
    void SetStatus(const QString&) override {}
    void SetProgress(const QString&) override {}
    bool KeepsLog() const override { return false; }
    void AppendLog(const QString&) override {}
    void SetBusy(bool) override {}
    bool Yield() override { return true; }
};
