/*
 * Fetches in steps. First, plan reads from the archive, on the planning thread, where to continue.
 * Then start fetches frames through a pipeline into an ArchiveSink, and finished goes on to fetch
 * element sets, which tlesFetched hands to the archive to keep. Each step ends either by starting
 * the next one or in endWith, which shows the final text and turns Cancel into Close. reject
 * cancels whichever fetcher is still running, so a first press stops the fetch and a later one
 * closes the dialog.
 */
#include "ui/FetchDialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/ArchiveSink.h"
#include "archive/ArchiveTarget.h"
#include "archive/ArchiveWriter.h"
#include "core/time/Clock.h"
#include "satnogsdb/FetchPlan.h"
#include "satnogsdb/TelemetryPage.h"
#include "ui/PlainLabel.h"

FetchDialog::FetchDialog(const Settings& settings, ArchiveWriter& archive, QWidget* parent)
    : QDialog(parent), archive_(archive), state_(NewPlainLabel(this, QStringLiteral("Reading the archive..."))),
      notice_(NewPlainLabel(this)), progress_(new QProgressBar(this)), button_(new QPushButton(QStringLiteral("Cancel"), this)),
      planning_(this)
{
    setObjectName(QStringLiteral("fetchDialog"));
    setWindowTitle(QStringLiteral("Fetch from SatNOGS DB"));
    state_->setObjectName(QStringLiteral("fetchStateLabel"));
    state_->setWordWrap(true);
    notice_->setObjectName(QStringLiteral("fetchNoticeLabel"));
    notice_->setWordWrap(true);
    progress_->setRange(0, 0);  // how many pages there are, nobody knows beforehand
    button_->setObjectName(QStringLiteral("fetchButton"));
    // The button goes through reject, so it cancels a running fetch before the dialog can close.
    connect(button_, &QPushButton::clicked, this, &FetchDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(state_);
    layout->addWidget(progress_);
    layout->addWidget(notice_);
    layout->addWidget(button_, 0, Qt::AlignRight);
    // The width is fixed at 460; the height is whatever the layout asks for.
    resize(460, sizeHint().height());
    // Planning begins at construction, so the dialog starts working as soon as it exists.
    plan(settings);
}

FetchDialog::~FetchDialog() = default;

// Where to start is read from the archive off the window's thread: a team archive may take
// its 10 s to answer. Closing the dialog stops it.
void FetchDialog::plan(const Settings& settings)
{
    QString why;
    // When no request can be made, FetchRequestOf fills `why`, and the dialog ends at once without
    // a bar.
    std::optional<FetchRequest> request = FetchRequestOf(settings, {}, why);
    if (!request) {
        endWith(QStringLiteral("Cannot fetch from the SatNOGS DB: %1").arg(why), false);
        return;
    }
    // The time is taken once, on the window's thread, and copied into the task along with the
    // archive target and the request.
    const qint64 nowMs = Clock::System().NowUtc().toMSecsSinceEpoch();
    // The task is mutable so that ContinueFromArchive can change this copy of the request's range;
    // this copy is the one later passed to start.
    planning_.Start([this, target = archive_.Target(), request = *request, nowMs](std::stop_token stop) mutable {
        QString problem;
        qint64 datedLater = 0;
        // This thread gets its own Archive, built with the task's stop token.
        const std::unique_ptr<Archive> archive = MakeArchive(target, {stop, {}, nullptr});
        // An archive file not yet made has fetched nothing; reading it would make it.
        const bool none = target.kind == ArchiveTarget::Kind::Sqlite && !QFileInfo::exists(target.location);
        // Short-circuits. When there is no file, planning succeeds with datedLater 0 and no
        // archive is opened. Otherwise Open and ContinueFromArchive must both succeed, and either
        // one may fill `problem`.
        const bool planned = none || (archive->Open(problem) && ContinueFromArchive(*archive, nowMs, request.range, datedLater, problem));
        // The name is read here because the Archive is destroyed when this task returns.
        planning_.Tell(stop, [this, planned, request, datedLater, problem, name = archive->Name()] {
            if (planned)
                start(request, datedLater);
            else
                endWith(QStringLiteral("Cannot read the archive %1: %2").arg(name, problem), false);
        });
    });
}

void FetchDialog::start(const FetchRequest& request, qint64 datedLater)
{
    // request_ is kept for fetchTles, which asks for the element sets with the same request.
    request_ = request;
    datedLater_ = datedLater;
    // The window's thread never waits for the archive: what it cannot take now is counted.
    sink_ = std::make_unique<ArchiveSink>(archive_, ReceptionSource::SatnogsDb, SATNOGS_DB_ORIGIN, QString(), std::nullopt);
    // The sink is added before the fetcher is made, since the fetcher's frames go through the
    // pipeline into it.
    pipeline_.AddSink(*sink_);
    fetcher_ = std::make_unique<SatnogsDbFetcher>(request, pipeline_);
    connect(fetcher_.get(), &SatnogsDbFetcher::Progress, this, &FetchDialog::showProgress);
    connect(fetcher_.get(), &SatnogsDbFetcher::Notice, notice_, &QLabel::setText);
    connect(fetcher_.get(), &SatnogsDbFetcher::Finished, this, &FetchDialog::finished);
    // Replaces "Reading the archive..." with zero counts at once, before the first page arrives.
    showProgress(0, 0);
    fetcher_->Start();
}

void FetchDialog::showProgress(qint64 pages, qint64 frames)
{
    state_->setText(QStringLiteral("Fetching: %1 pages, %2 frames so far").arg(pages).arg(frames));
}

void FetchDialog::finished()
{
    // Reads, for example, "12 pages, 300 frames, 4 non-beacons left out, 1 pages skipped". The
    // skipped part appears only when it is above 0.
    const FetchCounts& counts = fetcher_->Counts();
    QString text = QStringLiteral("%1 pages, %2 frames, %3 non-beacons left out").arg(counts.pages).arg(counts.frames).arg(counts.nonBeacons);
    if (counts.skippedPages > 0)
        text += QStringLiteral(", %1 pages skipped").arg(counts.skippedPages);
    switch (fetcher_->Ended()) {
    case SatnogsDbFetcher::End::Stopped:
        text = QStringLiteral("The fetch stopped: %1. What came is archived (%2).").arg(fetcher_->StopReason(), text);
        break;
    case SatnogsDbFetcher::End::Cancelled:
        text = QStringLiteral("Cancelled. What came is archived (%1).").arg(text);
        break;
    default:
        text = QStringLiteral("Fetched: %1.").arg(text);
        break;
    }
    if (const QString note = DatedLaterNote(datedLater_); !note.isEmpty())
        text += u' ' + note + u'.';
    // A cancelled frame fetch ends here without asking for element sets. A stopped one still goes
    // on to them.
    if (fetcher_->Ended() == SatnogsDbFetcher::End::Cancelled)
        return endWith(text, false);
    framesDone_ = text;
    framesWhole_ = fetcher_->FetchedWhole();
    fetchTles();
}

void FetchDialog::fetchTles()
{
    state_->setText(QStringLiteral("Fetching the element sets..."));
    // Each call replaces any earlier fetcher of element sets.
    tleFetcher_ = SatnogsDbFetcher::ForElementSets(*request_);
    connect(tleFetcher_.get(), &SatnogsDbFetcher::Notice, notice_, &QLabel::setText);
    connect(tleFetcher_.get(), &SatnogsDbFetcher::Finished, this, &FetchDialog::tlesFetched);
    tleFetcher_->Start();
}

// What came is kept, whatever ended the fetch.
void FetchDialog::tlesFetched()
{
    const std::vector<TleSet> sets = tleFetcher_->Tles();
    // The bar is full only when both the frames and the element sets came whole.
    const bool whole = framesWhole_ && tleFetcher_->FetchedWhole();
    QString fetched = QStringLiteral("%1 element sets").arg(sets.size());
    if (tleFetcher_->Ended() == SatnogsDbFetcher::End::Stopped)
        fetched = QStringLiteral("The fetch of element sets stopped: %1. %2").arg(tleFetcher_->StopReason(), fetched);
    else if (tleFetcher_->Ended() == SatnogsDbFetcher::End::Cancelled)
        fetched = QStringLiteral("The fetch of element sets was cancelled. %1").arg(fetched);
    else if (tleFetcher_->Counts().unreadable > 0)
        fetched += QStringLiteral(", %1 left out").arg(tleFetcher_->Counts().unreadable);
    // With no sets there is nothing for the archive to keep, so the dialog ends at once.
    if (sets.empty())
        return endWith(QStringLiteral("%1 %2.").arg(framesDone_, fetched), whole);
    state_->setText(QStringLiteral("Keeping the element sets in the archive..."));
    // Both replies are filtered by source, because the archive writer reports sets kept from other
    // origins too. Each reply ends the dialog.
    connect(&archive_, &ArchiveWriter::TlesKept, this, [this, sets, whole, fetched](const QString& source, qint64 added, qint64 placed) {
        if (source != SATNOGS_DB_ORIGIN)
            return;
        endWith(QStringLiteral("%1 %2, %3 new; %4 receptions placed again.").arg(framesDone_, fetched).arg(added).arg(placed), whole);
        // ElementSetsKept is emitted only after the archive reports the sets kept.
        emit ElementSetsKept(sets);
    });
    connect(&archive_, &ArchiveWriter::TlesNotKept, this, [this, fetched](const QString& source, const QString& why) {
        if (source == SATNOGS_DB_ORIGIN)
            endWith(QStringLiteral("%1 %2, not kept: %3.").arg(framesDone_, fetched, why), false);
    });
    archive_.KeepTles(sets, SATNOGS_DB_ORIGIN);
}

// A bar full only for a fetch that came whole: one that stopped, was cancelled or could
// not start shows none.
void FetchDialog::endWith(const QString& message, bool whole)
{
    state_->setText(message);
    // A 0..1 range with value 1 turns the busy indicator into a full bar, shown only when `whole`.
    progress_->setRange(0, 1);
    progress_->setValue(1);
    progress_->setVisible(whole);
    button_->setText(QStringLiteral("Close"));
}

void FetchDialog::reject()
{
    // Checks the frame fetcher first, then the element-set fetcher, and cancels the first one
    // still running without closing. Its Finished signal then leads on to the ending text.
    for (SatnogsDbFetcher* running : {fetcher_.get(), tleFetcher_.get()}) {
        if (running && running->Ended() == SatnogsDbFetcher::End::Running) {
            running->Cancel();
            return;
        }
    }
    QDialog::reject();
}
