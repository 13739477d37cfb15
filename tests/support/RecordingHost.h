#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "sources/FrameSourceHost.h"

// A window stand-in that records every call a frame source makes: each one by name in
// `calls` (in order, with its argument where the order matters) and its values by kind.
class RecordingHost final : public FrameSourceHost {
public:
    BeaconListener* Listener() override { return nullptr; }

    void RecordDecoded(int n) override
    {
        calls << QStringLiteral("RecordDecoded(%1)").arg(n);
        decoded.push_back(n);
    }
    void SelectFirstField() override
    {
        calls << QStringLiteral("SelectFirstField");
        ++selectFirstFieldCount;
    }
    void ReselectField() override
    {
        calls << QStringLiteral("ReselectField");
        ++reselectFieldCount;
    }
    void SetStatus(const QString& text) override
    {
        calls << QStringLiteral("SetStatus");
        statuses << text;
    }
    void SetProgress(const QString& text) override
    {
        calls << QStringLiteral("SetProgress");
        progress << text;
    }
    bool KeepsLog() const override { return keepsLog; }
    void AppendLog(const QString& line) override
    {
        calls << QStringLiteral("AppendLog");
        log << line;
    }
    void SetBusy(bool on) override
    {
        calls << (on ? QStringLiteral("SetBusy(true)") : QStringLiteral("SetBusy(false)"));
        busy.push_back(on);
    }
    bool Yield() override
    {
        calls << QStringLiteral("Yield");
        ++yieldCount;
        if (onYield)
            onYield(yieldCount);
        return true;
    }

    bool keepsLog = true;
    QStringList calls;
    QStringList log;
    QStringList statuses;
    QStringList progress;
    std::vector<bool> busy;
    std::vector<int> decoded;
    int selectFirstFieldCount = 0;
    int reselectFieldCount = 0;
    int yieldCount = 0;
    // Runs inside the n-th yield, as a window event would.
    std::function<void(int n)> onYield;
};
