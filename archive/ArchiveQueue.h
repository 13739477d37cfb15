#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>

#include "archive/Archive.h"

// The records handed to the archive's writer and not yet taken by it. Adding waits only
// when asked to, and every wait can be ended: a producer's by its stop token, or for all
// of them by turning waiters away (the writer has given up); the writer's by Wake or its
// own stop token.
class ArchiveQueue {
public:
    // Beyond `room` records AddWaiting waits; beyond `limit` Add leaves records out.
    ArchiveQueue(std::size_t room, std::size_t limit);

    // Never waits: false, the record left out, when `limit` records wait already.
    bool Add(ArchiveEntry entry);
    // Waits while `room` records wait: false, the record not taken, when `stop` is stopped
    // or while waiters are turned away.
    bool AddWaiting(ArchiveEntry entry, const std::stop_token& stop);
    // While set, AddWaiting takes nothing and waits for nothing.
    void TurnAway(bool turnAway);

    // The writer waits until `enough` records wait (none: only a Wake), Wake is called,
    // `stop` is stopped or `until` comes.
    void WaitForWork(std::size_t enough, std::chrono::steady_clock::time_point until, const std::stop_token& stop);
    void Wake();
    // Everything waiting, in the order handed over.
    std::deque<ArchiveEntry> TakeAll();
    bool IsEmpty() const;
    std::size_t Size() const;

private:
    const std::size_t room_;
    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<ArchiveEntry> entries_;
    bool turnAway_ = false;
    bool woken_ = false;
};
