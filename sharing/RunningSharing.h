#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "sharing/ShareQueue.h"
#include "sharing/SidsSharer.h"

struct SharingSettings;

// Sharing while it runs: the queue on disk and the sharer that sends from it. The sharer
// is declared after the queue, so it goes first.
struct RunningSharing {
    std::unique_ptr<ShareQueue> queue;
    std::unique_ptr<SidsSharer> sharer;
};

// Starts sharing as `settings` say, from the queue in `dataFolder` (what earlier runs left
// there is sent first); none, with `why`, when a setting is missing or invalid or another
// program has the queue.
std::optional<RunningSharing> StartSharing(const SharingSettings& settings, const QString& dataFolder, QString& why);
