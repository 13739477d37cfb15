#pragma once

#include <QString>
#include <QtGlobal>

// How the system checks a connection that has gone quiet: after `idleSeconds` without a
// packet it probes every `intervalSeconds`, and after `probes` unanswered probes it ends
// the connection with "Connection timed out". A satellite is silent between passes, so
// silence alone ends nothing; a server whose host has lost power or whose NAT has
// forgotten the connection answers no probe and is noticed within
// idle + interval × probes seconds (two minutes here) instead of never: the system's own
// default waits two hours before the first probe.
struct KeepAliveTimings {
    int idleSeconds = 60;
    int intervalSeconds = 10;
    int probes = 6;
};

// Turns TCP keepalive on with `timings` for the socket `descriptor`; false, with `why`,
// when the system refuses.
bool EnableKeepAlive(qintptr descriptor, const KeepAliveTimings& timings, QString& why);
