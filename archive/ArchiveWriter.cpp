/*
 * Runs the archive writer. Producers fill a bounded queue, and one thread takes the records in
 * batches of up to BATCH, places each reception on the satellite's orbit, and writes them to a
 * SQLite file or, for a team archive, to PostgreSQL or else the local outbox. State shared with
 * other threads (the ArchiveState, the ask flags, TLE lots, the orbit context) is held under
 * mutex_. Every state change goes through update. Finish waits on done_, which each pass notifies,
 * and Close stops the thread, whose shutDown writes or drops what remains.
 */
#include "archive/ArchiveWriter.h"

#include <algorithm>

#include <QFileInfo>

#include "archive/ArchiveOrbit.h"

namespace {

// `count` records are not archived, for the reason the archive fails.
void giveUp(ArchiveState& state, qint64 count)
{
    state.notArchived += count;
    // The reason recorded is that of the last failed write, so messages say why these records were
    // lost.
    state.notArchivedProblem = state.writingProblem;
}

} // namespace

ArchiveWriter::ArchiveWriter(ArchiveTarget target, QString localFile, Clock& clock, QObject* parent)
    : QObject(parent), target_(std::move(target)), name_(ArchiveName(target_)), localFile_(std::move(localFile)),
      clock_(clock), queue_(QUEUE_ROOM, QUEUE_LIMIT), retry_(clock, FIRST_RETRY_MS, LONGEST_RETRY_MS),
      teamRetry_(clock, TEAM_RETRY_MS, TEAM_RETRY_MS), thread_(this)
{
    // Records kept for the team archive by an earlier run are copied at start.
    syncAsked_ = target_.IsTeam() && QFileInfo::exists(localFile_);
    // Setting busy_ here makes a Finish called before the first pass wait for the start-up copy.
    busy_ = syncAsked_;
    thread_.Start([this](std::stop_token stop) { run(std::move(stop)); });
}

ArchiveWriter::~ArchiveWriter()
{
    Close();
}

bool ArchiveWriter::Add(ArchiveEntry entry)
{
    if (queue_.Add(std::move(entry)))
        return true;
    update([](ArchiveState& state) {
        ++state.notArchived;
        state.notArchivedProblem = QStringLiteral("the archive was too far behind (%1 records waiting)").arg(QUEUE_LIMIT);
    });
    return false;
}

bool ArchiveWriter::AddWaiting(ArchiveEntry entry, const std::stop_token& stop)
{
    if (queue_.AddWaiting(std::move(entry), stop))
        return true;
    // A producer that was stopped has not lost its record: it never handed it over.
    if (!stop.stop_requested())
        update([](ArchiveState& state) { giveUp(state, 1); });
    return false;
}

ArchiveState ArchiveWriter::Finish()
{
    {
        std::lock_guard lock(mutex_);
        // The loop reads finishing_ on each pass; once it is set, a writer that has given up drops
        // what it holds instead of retrying.
        finishing_ = true;
    }
    // Wakes the thread so that it makes a pass now rather than at the end of its wait.
    queue_.Wake();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] {
        // By precedence this reads (closed_ || gave up) ? !busy_ : (!busy_ && queue empty). After
        // shutDown, or once the writer has given up, only the pass in progress is waited for;
        // otherwise Finish also waits for the queue to empty.
        return closed_ || state_.writing == ArchiveState::Writing::GaveUp ? !busy_ : !busy_ && queue_.IsEmpty();
    });
    return state_;
}

ArchiveState ArchiveWriter::Close()
{
    // Stopping ends the loop, which runs shutDown; state_ is read under the lock once Stop
    // returns.
    thread_.Stop();
    std::lock_guard lock(mutex_);
    return state_;
}

void ArchiveWriter::SyncNow()
{
    {
        std::lock_guard lock(mutex_);
        syncAsked_ = true;
    }
    queue_.Wake();
}

void ArchiveWriter::SetOwnStation(const std::optional<Geodetic>& station)
{
    std::lock_guard lock(mutex_);
    orbit_.ownStation = station;
}

void ArchiveWriter::ReloadTles()
{
    {
        std::lock_guard lock(mutex_);
        tlesAsked_ = true;
    }
    queue_.Wake();
}

void ArchiveWriter::KeepTles(std::vector<TleSet> sets, QString source)
{
    {
        std::lock_guard lock(mutex_);
        tleLots_.push_back({std::move(sets), std::move(source)});
    }
    queue_.Wake();
}

// After the records taken before: those written are placed again by the new sets, those
// written later from them.
void ArchiveWriter::keepTles()
{
    // The lots are swapped out under the lock and stored outside it, so KeepTles on other threads
    // never waits for a database call.
    std::deque<TleLot> lots;
    std::optional<Geodetic> station;
    {
        std::lock_guard lock(mutex_);
        lots.swap(tleLots_);
        station = orbit_.ownStation;
    }
    for (const TleLot& lot : lots) {
        QString why;
        bool refused = false;
        StoredTles stored;
        // Each lot opens the archive itself, and a lot that fails is reported and skipped, so
        // later lots are still tried.
        if (!openArchive(why, refused)) {
            emit TlesNotKept(lot.source, why);
            continue;
        }
        if (!StoreTles(*archive_, lot.sets, lot.source, clock_.NowUtc().toMSecsSinceEpoch(), station, stored, why)) {
            archive_.reset();
            emit TlesNotKept(lot.source, why);
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            // Asking again makes readTles load every set, the new ones included, into a fresh
            // Orbit.
            tlesAsked_ = true;
        }
        readTles();
        emit TlesKept(lot.source, stored.added, stored.placed);
    }
}

// Once the archive is open; a failure leaves the sets known before.
void ArchiveWriter::readTles()
{
    {
        std::lock_guard lock(mutex_);
        // Nothing happens without an open archive and a request; exchange clears the request under
        // the same lock.
        if (!archive_ || !std::exchange(tlesAsked_, false))
            return;
    }
    std::vector<TleSet> sets;
    QString why;
    if (!archive_->ReadTles(sets, why)) {
        std::lock_guard lock(mutex_);
        // A failed read asks again, so the next call retries while the old orbit stays in use.
        tlesAsked_ = true;
        return;
    }
    // An archive with no sets gives no orbit, and place then leaves the receptions unplaced.
    auto orbit = sets.empty() ? nullptr : std::make_shared<const Orbit>(sets);
    std::lock_guard lock(mutex_);
    orbit_.orbit = std::move(orbit);
}

// A file is opened first for its sets (should that fail, writing it fails and tells why); a
// team archive away is not waited for twice.
void ArchiveWriter::place(std::vector<ArchiveEntry>& batch)
{
    // A team archive is not opened here, so a server that is away is tried only by writeBatch or
    // copyOutbox.
    if (!archive_ && !target_.IsTeam()) {
        QString why;
        bool refused = false;
        openArchive(why, refused);
    }
    readTles();
    OrbitContext context;
    {
        std::lock_guard lock(mutex_);
        // The context is copied under the lock, so SetOwnStation can change the station while this
        // batch is placed.
        context = orbit_;
    }
    if (!context.orbit)
        return;
    for (ArchiveEntry& entry : batch) {
        // Entries already placed, or without a reception instant, are left as they are.
        if (!entry.orbit && entry.reception.utcMs)
            entry.orbit = PlaceOfReception(context, *entry.reception.utcMs, entry.source, entry.station);
    }
}

ArchiveState ArchiveWriter::State() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

void ArchiveWriter::update(const std::function<void(ArchiveState&)>& change)
{
    ArchiveState changed;
    {
        std::lock_guard lock(mutex_);
        const ArchiveState before = state_;
        change(state_);
        // An unchanged state emits nothing. The signal goes out after the lock is released, so a
        // receiver on this thread can call State without deadlock.
        if (state_ == before)
            return;
        changed = state_;
    }
    emit StateChanged(changed);
}

// The writer's thread: what waits, in batches, when a batch is full or the flush time has
// come; the team archive's copies when they are due; a failed batch again when its retry is.
void ArchiveWriter::run(std::stop_token stop)
{
    // The hooks carry the stop token, so a database call in progress can end when the thread is
    // stopped.
    hooks_ = {stop, [this](const QString& notice) { emit Notice(notice); }, &clock_};
    if (target_.IsTeam())
        outbox_ = std::make_unique<TeamOutbox>(localFile_, hooks_);
    while (!stop.stop_requested()) {
        // With nothing pending, the thread waits up to FLUSH_MS. With a failed batch held, it
        // waits until the retry is due, clamped to 1..FLUSH_MS: 200 ms when the retry is 5 s away,
        // 1 ms when it is overdue.
        const qint64 waitMs = pending_.empty() ? FLUSH_MS : std::clamp<qint64>(retry_.MsUntilDue(), 1, FLUSH_MS);
        queue_.WaitForWork(pending_.empty() ? BATCH : 0, std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs), stop);
        if (stop.stop_requested())
            break;
        bool sync = false;
        bool finishing = false;
        {
            std::lock_guard lock(mutex_);
            sync = std::exchange(syncAsked_, false);
            finishing = finishing_;
            // busy_ stays set for the whole pass, so Finish never sees an empty queue while
            // records are still in hand.
            busy_ = true;
        }
        // The outbox is copied when asked, or when the team archive is not reached and its minute
        // has passed.
        if (target_.IsTeam() && (sync || (state_.team != ArchiveState::Team::Reached && teamRetry_.Due())))
            copyOutbox(stop);
        // Held records are sent again only when their retry is due, and new ones are appended
        // behind them, so order is kept.
        if (pending_.empty() || retry_.Due()) {
            std::deque<ArchiveEntry> taken = queue_.TakeAll();
            pending_.insert(pending_.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
            if (writeAll(pending_))
                succeeded();
        }
        keepTles();
        giveUpWhenDue();
        // Once the writer has given up, a Finish drops what is held, counting it as not archived,
        // instead of waiting for retries.
        if (finishing && State().writing == ArchiveState::Writing::GaveUp)
            dropPending();
        {
            std::lock_guard lock(mutex_);
            busy_ = !pending_.empty();
        }
        done_.notify_all();
    }
    shutDown();
}

// Stopped: nothing more waits for a server or a lock. A team archive's records are kept in
// the station's own file; a file's are written if its lock is free.
void ArchiveWriter::shutDown()
{
    // Everything still queued joins the pending records. A team archive's batches go to the
    // outbox, which needs no server, and the first failure ends the loop.
    std::deque<ArchiveEntry> taken = queue_.TakeAll();
    pending_.insert(pending_.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    while (!pending_.empty()) {
        const auto size = static_cast<std::ptrdiff_t>(std::min<std::size_t>(pending_.size(), BATCH));
        std::vector<ArchiveEntry> batch(pending_.begin(), pending_.begin() + size);
        place(batch);
        const BatchOutcome done = target_.IsTeam() ? keepForTeam(batch) : writeToArchive(batch);
        if (!done.written) {
            failed(done.why, done.refused);
            break;
        }
        // Batches are copied here, not moved, so a failed batch stays in pending_ and dropPending
        // counts it.
        pending_.erase(pending_.begin(), pending_.begin() + size);
        counted(size, done);
    }
    dropPending();
    {
        std::lock_guard lock(mutex_);
        // Setting closed_ lets a waiting Finish return once this last pass is over.
        closed_ = true;
        busy_ = false;
    }
    done_.notify_all();
}

void ArchiveWriter::dropPending()
{
    // Counts both the held records and those still queued, which are taken and discarded.
    const auto dropped = static_cast<qint64>(pending_.size() + queue_.TakeAll().size());
    pending_.clear();
    if (dropped > 0)
        update([dropped](ArchiveState& state) { giveUp(state, dropped); });
}

bool ArchiveWriter::writeAll(std::deque<ArchiveEntry>& records)
{
    while (!records.empty()) {
        const auto size = static_cast<std::ptrdiff_t>(std::min<std::size_t>(records.size(), BATCH));
        // The batch is moved out. On failure it is moved back into the same front slots, which
        // were left moved-from, so the records keep their place for the retry.
        std::vector<ArchiveEntry> batch(std::make_move_iterator(records.begin()), std::make_move_iterator(records.begin() + size));
        place(batch);
        const BatchOutcome done = writeBatch(batch);
        if (!done.written) {
            std::move(batch.begin(), batch.end(), records.begin());
            failed(done.why, done.refused);
            return false;
        }
        records.erase(records.begin(), records.begin() + size);
        counted(size, done);
    }
    return true;
}

// In one change of the state: a reader never sees records archived but not yet counted as
// waiting, or the other way round.
void ArchiveWriter::counted(qint64 records, const BatchOutcome& done)
{
    update([&](ArchiveState& state) {
        state.archived += records;
        state.newFrames += done.newFrames;
        if (done.waiting)
            state.waitingForTeam = *done.waiting;
    });
}

// To the team archive while it takes them, else to its outbox; a file's straight to it.
ArchiveWriter::BatchOutcome ArchiveWriter::writeBatch(std::span<const ArchiveEntry> batch)
{
    if (!target_.IsTeam())
        return writeToArchive(batch);
    // While the team archive is reached, each batch goes to it. A failure marks it away, and the
    // same batch falls back to the outbox.
    if (state_.team == ArchiveState::Team::Reached) {
        const BatchOutcome sent = writeToArchive(batch);
        if (sent.written)
            return sent;
        teamFailed(sent.why, sent.refused);
    }
    return keepForTeam(batch);
}

bool ArchiveWriter::openArchive(QString& why, bool& refused)
{
    if (archive_)
        return true;
    archive_ = MakeArchive(target_, hooks_);
    // Opening loads the element sets, so receptions from then on can be placed.
    if (archive_->Open(why)) {
        {
            std::lock_guard lock(mutex_);
            tlesAsked_ = true;
        }
        readTles();
        return true;
    }
    refused = archive_->Refused();
    // A failed open is not kept, so the next call tries again.
    archive_.reset();
    return false;
}

ArchiveWriter::BatchOutcome ArchiveWriter::writeToArchive(std::span<const ArchiveEntry> batch)
{
    BatchOutcome done;
    ArchiveWrite added;
    if (!openArchive(done.why, done.refused))
        return done;
    if (!archive_->Write(batch, added, done.why)) {
        done.refused = archive_->Refused();
        archive_.reset();
        return done;
    }
    done.written = true;
    done.newFrames = added.newFrames;
    // Grew is emitted only when the batch's reception span is not open.
    if (const TimeRange span = ReceptionSpan(batch); !span.IsOpen())
        emit Grew(span);
    return done;
}

ArchiveWriter::BatchOutcome ArchiveWriter::keepForTeam(std::span<const ArchiveEntry> batch)
{
    BatchOutcome done;
    qint64 waiting = 0;
    // After each keep, the count of waiting records is read from the outbox for the state's
    // waitingForTeam.
    if (!outbox_->Keep(name_, batch, done.why) || !outbox_->CountWaiting(waiting, done.why)) {
        done.refused = outbox_->Refused();
        return done;
    }
    done.written = true;
    done.waiting = waiting;
    return done;
}

// The team archive is not tried again for a minute; records wait in its outbox meanwhile.
void ArchiveWriter::teamFailed(const QString& why, bool refused)
{
    archive_.reset();
    teamRetry_.Failed();
    update([&](ArchiveState& state) {
        state.team = refused ? ArchiveState::Team::Refused : ArchiveState::Team::Away;
        state.teamProblem = why;
    });
}

void ArchiveWriter::copyOutbox(const std::stop_token& stop)
{
    QString why;
    bool refused = false;
    if (!openArchive(why, refused)) {
        teamFailed(why, refused);
        qint64 waiting = 0;
        if (outbox_->CountWaiting(waiting, why))
            update([waiting](ArchiveState& state) { state.waitingForTeam = waiting; });
        return;
    }
    const TeamOutbox::Copy copy = outbox_->CopyTo(*archive_, stop, why);
    if (!copy.range.IsOpen())
        emit Grew(copy.range);
    if (copy.end == TeamOutbox::Copy::End::TeamFailed) {
        teamFailed(why, archive_->Refused());
    } else if (copy.end == TeamOutbox::Copy::End::Done) {
        teamRetry_.Succeeded();
        update([](ArchiveState& state) {
            state.team = ArchiveState::Team::Reached;
            state.teamProblem.clear();
        });
    } else {
        // Any other end is a failure to read the local outbox. It is treated as a writing failure,
        // with its own retry and give-up.
        failed(QStringLiteral("%1 cannot be read: %2").arg(localFile_, why), outbox_->Refused());
    }
    update([&](ArchiveState& state) { state.waitingForTeam = copy.waiting; });
}

void ArchiveWriter::failed(const QString& why, bool refused)
{
    retry_.Failed();
    // Kept so that giveUpWhenDue gives up at once after a refusal.
    lastFailureRefused_ = refused;
    update([&](ArchiveState& state) {
        // Only Fine becomes Retrying, so a writer that gave up stays GaveUp until a batch
        // succeeds.
        if (state.writing == ArchiveState::Writing::Fine)
            state.writing = ArchiveState::Writing::Retrying;
        state.writingProblem = why;
    });
    giveUpWhenDue();
}

void ArchiveWriter::succeeded()
{
    retry_.Succeeded();
    // A written batch lets producers in again after a give-up.
    queue_.TurnAway(false);
    update([](ArchiveState& state) {
        state.writing = ArchiveState::Writing::Fine;
        state.writingProblem.clear();
    });
}

// A refusal is given up at once; anything else after a minute of failures.
void ArchiveWriter::giveUpWhenDue()
{
    // Nothing is given up while writes succeed, nor before GIVE_UP_AFTER_MS of failures unless the
    // last failure was a refusal.
    if (!retry_.IsFailing() || (!lastFailureRefused_ && retry_.FailingForMs() < GIVE_UP_AFTER_MS))
        return;
    queue_.TurnAway(true);
    update([](ArchiveState& state) { state.writing = ArchiveState::Writing::GaveUp; });
}
