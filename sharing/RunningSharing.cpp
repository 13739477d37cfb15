/*
 * Checks the station, then takes and reads the queue, then starts the sharer on it; the first step
 * that fails stops there with `why` set.
 */
#include "sharing/RunningSharing.h"

#include <QDir>

#include "config/Settings.h"
#include "sharing/SidsStation.h"

std::optional<RunningSharing> StartSharing(const SharingSettings& settings, const QString& dataFolder, QString& why)
{
    const std::optional<SidsStation> station = CheckedStation(settings, why);
    if (!station)
        return std::nullopt;
    auto queue = std::make_unique<ShareQueue>(QDir(dataFolder).filePath(QStringLiteral("vornak-sids-queue")));
    if (!queue->Open(why))
        return std::nullopt;
    // The sharer holds the queue by reference, and the unique pointer keeps the queue's address
    // the same when the result is moved.
    auto sharer = std::make_unique<SidsSharer>(*station, *queue);
    return RunningSharing{std::move(queue), std::move(sharer)};
}
