#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "core/BeaconDecoder.h"
#include "support/Beacons.h"
#include "ui/MainWindow.h"

// A real main window whose program folder is a fresh temporary folder.
class WindowFixture {
public:
    explicit WindowFixture(const QByteArray& confIni = {}, LocaleText locale = pointLocale(), Clock& clock = Clock::System())
    {
        if (!confIni.isNull()) {
            QFile file(folder.filePath(QStringLiteral("conf.ini")));
            file.open(QIODevice::WriteOnly);
            file.write(confIni);
        }
        window = std::make_unique<MainWindow>(folder.path(), std::move(locale), clock);
    }

    template <typename T>
    T* child(const QString& name) const
    {
        return window->findChild<T*>(name);
    }

    // A file of `bytes` in the program folder; its full path.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    // The on-board clock times of the stored records, in store order.
    QStringList obcTimes() const
    {
        QStringList times;
        const TlmStore& store = window->State().Store;
        for (int n = 1; n <= store.RecordCount(); ++n)
            times << store.Record(n).ObcTime;
        return times;
    }

    QString status() const { return child<QLineEdit>(QStringLiteral("statusLine"))->text(); }

    // Decodes a beacon into the window's store with the window listening, as a source would.
    void decode(const Beacon& beacon, const QString& rxTime = {})
    {
        Telemetry& telemetry = window->State();
        telemetry.RxTimeText = rxTime;
        storeBeacon(telemetry, beacon);
        DecodeBeacon(telemetry, window.get());
    }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};
