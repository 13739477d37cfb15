#pragma once

#include <QLocale>

#include "core/Telemetry.h"

// One telemetry state for the whole run, brought back before each input to what a new
// run starts with: empty store, no reception time, a zeroed frame buffer. A new one per
// input (a thousand record slots) would cost far more than most inputs.
inline Telemetry& FreshTelemetry()
{
    static Telemetry telemetry(LocaleText::FromLocale(QLocale::c()));
    telemetry.Store.ClearRecords();
    telemetry.RxTimeText.clear();
    telemetry.SelectedField = 0;
    telemetry.CurrentPath.clear();
    for (int i = 0; i < FrameBuffer::Size; ++i)
        telemetry.FrameBytes.Store(i, 0);
    return telemetry;
}
