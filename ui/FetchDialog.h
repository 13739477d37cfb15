#pragma once

#include <memory>

#include <QDialog>

#include "config/Settings.h"
#include "core/OwnedThread.h"
#include "core/RecordPipeline.h"
#include "satnogsdb/SatnogsDbFetcher.h"

class ArchiveSink;
class ArchiveWriter;
class QLabel;
class QProgressBar;
class QPushButton;

// "Fetch from SatNOGS DB...": VORNAK's frames fetched into the archive, from where the last
// fetch left off (an hour before the newest frame already fetched that is not dated after
// now), then its element sets, with the pages and frames so far and Cancel. The window goes
// on meanwhile: the archive is read and the sets kept off its thread, and the fetch runs on
// its event loop.
class FetchDialog : public QDialog {
    Q_OBJECT
public:
    FetchDialog(const Settings& settings, ArchiveWriter& archive, QWidget* parent = nullptr);
    ~FetchDialog() override;

    // Cancels a running fetch, keeping what came.
    void reject() override;

signals:
    // The element sets fetched, once the archive keeps them.
    void ElementSetsKept(const std::vector<TleSet>& sets);

private:
    void plan(const Settings& settings);
    // `datedLater`: the archived receptions dated after the fetch began, passed over.
    void start(const FetchRequest& request, qint64 datedLater);
    void showProgress(qint64 pages, qint64 frames);
    void finished();
    void fetchTles();
    void tlesFetched();
    void endWith(const QString& message, bool whole);

    ArchiveWriter& archive_;
    QLabel* state_;
    QLabel* notice_;
    QProgressBar* progress_;
    QPushButton* button_;
    std::unique_ptr<ArchiveSink> sink_;
    RecordPipeline pipeline_;
    std::unique_ptr<SatnogsDbFetcher> fetcher_;
    std::unique_ptr<SatnogsDbFetcher> tleFetcher_;
    std::optional<FetchRequest> request_;
    QString framesDone_;  // what the fetch of frames did, told at the end
    bool framesWhole_ = false;
    qint64 datedLater_ = 0;
    // Last: it ends before anything it uses.
    OwnedThread planning_;
};
