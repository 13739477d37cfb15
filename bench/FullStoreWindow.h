#pragma once

#include <memory>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/BeaconDecoder.h"
#include "ui/MainWindow.h"
#include "SyntheticBeacons.h"

// The shown window with a full store: a record every second, every frame byte wandering.
struct FullStoreWindow {
    QTemporaryDir folder;
    MainWindow window{folder.path(), LocaleText::FromLocale(QLocale::c())};

    FullStoreWindow()
    {
        Telemetry& telemetry = window.State();
        for (int n = 0; n < TlmStore::MAX_RECORDS; ++n) {
            telemetry.RxTimeText = SyntheticClockText(n) + QStringLiteral(".123 UTC");
            for (int i = 1; i <= 58; ++i)
                telemetry.FrameBytes.Store(i, static_cast<std::uint8_t>((n * 7 + i * 13) % 256));
            DecodeBeacon(telemetry, &window);
        }
        window.show();
        QCoreApplication::processEvents();
    }
};
