/*
 * Reports a following run to systemd. ForThisProcess gives none when there is no notifier.
 * Otherwise the constructor adds a FollowState to the pipeline as a sink, sends its text as the
 * status on each Changed, and says ready with the first text. The destructor removes the sink and
 * says stopping.
 */
#include "cli/FollowService.h"

#include "cli/DecoderArchive.h"
#include "cli/KissFollower.h"
#include "core/RecordPipeline.h"

std::unique_ptr<FollowService> FollowService::ForThisProcess(KissFollower& follower, RecordPipeline& pipeline,
                                                             DecoderArchive* archive, DecoderSharing* sharing, const MqttPublisher* mqtt)
{
    std::unique_ptr<SystemdNotifier> notifier = SystemdNotifier::ForThisProcess();
    if (!notifier)
        return nullptr;
    return std::unique_ptr<FollowService>(new FollowService(std::move(notifier), follower, pipeline, archive, sharing, mqtt));
}

FollowService::FollowService(std::unique_ptr<SystemdNotifier> notifier, KissFollower& follower, RecordPipeline& pipeline,
                             DecoderArchive* archive, DecoderSharing* sharing, const MqttPublisher* mqtt)
    : notifier_(std::move(notifier)), pipeline_(pipeline),
      state_(follower.Live().Client(), archive ? &archive->Writer() : nullptr, sharing, mqtt)
{
    // Added before Ready, so beacons from here on are counted.
    pipeline_.AddSink(state_);
    QObject::connect(&state_, &FollowState::Changed, [this] { notifier_->Status(state_.Text()); });
    notifier_->Ready(state_.Text());
}

FollowService::~FollowService()
{
    // Removed before state_ is destroyed, so the pipeline keeps no reference to a sink that is
    // gone.
    pipeline_.RemoveSink(state_);
    notifier_->Stopping();
}
