#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "ui/LiveSession.h"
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
        const TlmStore& store = window->Store();
        for (int n = 1; n <= store.RecordCount(); ++n)
            times << ObcTimeText(store.Record(n), window->Texts().Locale());
        return times;
    }

    // The reception times of the stored records, in store order.
    QStringList rxTimes() const
    {
        QStringList times;
        const TlmStore& store = window->Store();
        for (int n = 1; n <= store.RecordCount(); ++n)
            times << store.Record(n).reception.text;
        return times;
    }

    QString status() const { return child<QLineEdit>(QStringLiteral("statusLine"))->text(); }

    // Hands a beacon to the window's live pipeline, as a source would.
    void decode(const Beacon& beacon, const QString& rxTime = {})
    {
        window->Live().Pipeline().Frame(beaconBytes(beacon), Reception(rxTime));
    }

    // Imports run on a thread of their own: their records arrive only once they finish.
    bool waitForImport(int timeoutMs = PATIENCE_MS) const
    {
        return runEventLoopUntil([this] { return !window->IsImporting(); }, timeoutMs);
    }

    // "Open KISS File" or "Open SatNOGS CSV" with `files` chosen, waited for to its end.
    bool importFiles(const QStringList& files, ImportFormat format, int timeoutMs = PATIENCE_MS) const
    {
        window->SetFileChooser([files](ImportFormat) { return std::optional<QStringList>(files); });
        window->RunImportBatch(format);
        return waitForImport(timeoutMs);
    }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};
