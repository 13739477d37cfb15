/*
 * A mutex-guarded deque shared by producers and the archive writer. Every change notifies one
 * condition variable after the lock is released, and waiters re-check their own condition: room
 * for AddWaiting, a batch size or a wake for WaitForWork.
 */
#include "archive/ArchiveQueue.h"

ArchiveQueue::ArchiveQueue(std::size_t room, std::size_t limit) : room_(room), limit_(limit) {}

bool ArchiveQueue::Add(ArchiveEntry entry)
{
    {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= limit_)
            return false;
        entries_.push_back(std::move(entry));
    }
    changed_.notify_all();
    return true;
}

bool ArchiveQueue::AddWaiting(ArchiveEntry entry, const std::stop_token& stop)
{
    {
        std::unique_lock lock(mutex_);
        // The predicate also holds when waiters are turned away, so turnAway_ is tested again to
        // refuse the record; a stopped token returns false.
        if (!changed_.wait(lock, stop, [this] { return turnAway_ || entries_.size() < room_; }) || turnAway_)
            return false;
        entries_.push_back(std::move(entry));
    }
    changed_.notify_all();
    return true;
}

void ArchiveQueue::TurnAway(bool turnAway)
{
    {
        std::lock_guard lock(mutex_);
        turnAway_ = turnAway;
    }
    changed_.notify_all();
}

void ArchiveQueue::WaitForWork(std::size_t enough, std::chrono::steady_clock::time_point until, const std::stop_token& stop)
{
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, stop, until, [&] { return woken_ || (enough > 0 && entries_.size() >= enough); });
    // Cleared after each wait, so a Wake arriving before the writer waits ends its next wait at
    // once, and ends only that one.
    woken_ = false;
}

void ArchiveQueue::Wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

std::deque<ArchiveEntry> ArchiveQueue::TakeAll()
{
    std::deque<ArchiveEntry> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(entries_);
    }
    // Producers blocked in AddWaiting see the emptied queue and proceed.
    changed_.notify_all();
    return taken;
}

bool ArchiveQueue::IsEmpty() const
{
    std::lock_guard lock(mutex_);
    return entries_.empty();
}

std::size_t ArchiveQueue::Size() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}
