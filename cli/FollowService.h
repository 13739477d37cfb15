#pragma once

#include <memory>

#include "cli/FollowState.h"
#include "cli/SystemdNotifier.h"

class DecoderArchive;
class KissFollower;
class RecordPipeline;

// vornak-decode --connect as a systemd service (Type=notify): ready once it follows the
// server, its state as STATUS= whenever it changes, the watchdog fed, and stopping said
// at the end.
class FollowService {
public:
    // None when no service manager listens: the run goes on as it would without one.
    // `archive`, `sharing` and `mqtt` may be none.
    static std::unique_ptr<FollowService> ForThisProcess(KissFollower& follower, RecordPipeline& pipeline,
                                                         DecoderArchive* archive, DecoderSharing* sharing, const MqttPublisher* mqtt);
    ~FollowService();

private:
    FollowService(std::unique_ptr<SystemdNotifier> notifier, KissFollower& follower, RecordPipeline& pipeline,
                  DecoderArchive* archive, DecoderSharing* sharing, const MqttPublisher* mqtt);

    std::unique_ptr<SystemdNotifier> notifier_;
    RecordPipeline& pipeline_;
    FollowState state_;
};
