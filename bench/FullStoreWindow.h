/*
 * Builds a main window whose live pipeline has been fed enough records to fill the store, each
 * with its own clock text, then shows it and lets it paint once. Benchmarks that take it start
 * from the window's state with a full store, not an empty one.
 */
#pragma once

#include <memory>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "ui/LiveSession.h"
#include "ui/MainWindow.h"
#include "SyntheticBeacons.h"

// The shown window with a full store: a record every second, every frame byte wandering.
struct FullStoreWindow {
    QTemporaryDir folder;
    MainWindow window{folder.path(), LocaleText::FromLocale(QLocale::c())};

    FullStoreWindow()
    {
        for (int n = 0; n < TlmStore::MAX_RECORDS; ++n) {
            QByteArray frame(BeaconFormat::FRAME_LENGTH, Qt::Uninitialized);
            for (int i = 1; i <= BeaconFormat::FRAME_LENGTH; ++i)
                frame[i - 1] = static_cast<char>((n * 7 + i * 13) % 256);
            window.Live().Pipeline().Frame(frame, Reception(SyntheticClockText(n) + QStringLiteral(".123 UTC")));
        }
        window.show();
        QCoreApplication::processEvents();
    }
};
