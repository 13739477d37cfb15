/*
 * Checks the journal priority the decoder gives each of its messages, and that without a journal
 * the given stream is used unchanged. Each parameter pairs a message with the prefix
 * JournalPriority must return. "<6>" is informational, "<4>" is a warning and "<3>" is an error.
 * These are the syslog-style level prefixes the systemd journal reads at the start of a line.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTextStream>

#include "cli/JournalMessages.h"

namespace {

// Each case holds one message line as the decoder writes it, together with the exact prefix
// expected for it.
struct MessagePriority {
    const char* message;
    const char* priority;
};

// The decoder's messages while it follows a server, and the priority journalctl shows them
// with: a trouble it rides out is a warning, one that loses or refuses records an error.
class JournalPriorityOf : public ::testing::TestWithParam<MessagePriority> {};

TEST_P(JournalPriorityOf, AMessage)
{
    // EXPECT_STREQ compares the returned C string with the expected prefix. On failure it prints
    // the message that was judged.
    EXPECT_STREQ(JournalPriority(QString::fromUtf8(GetParam().message)), GetParam().priority) << GetParam().message;
}

// The same subject can get different levels. A team archive that cannot be reached is <4>, while
// one refusing the password is <3>. An archive write that is "trying again" is <4>, and one "given
// up" is <3>. Lost records are <3>, and writing "again" after losses is <6>.
INSTANTIATE_TEST_SUITE_P(
    FollowMessages, JournalPriorityOf,
    ::testing::Values(
        MessagePriority{"vornak-decode: connected to localhost:8001", "<6>"},
        MessagePriority{"vornak-decode: connection to localhost:8001 ended: Connection refused; connecting again in 4 s", "<4>"},
        MessagePriority{"vornak-decode: connection to localhost:8001 ended: the server closed the connection", "<4>"},
        MessagePriority{"vornak-decode: archived 12 records into /var/lib/vornak/vornak-archive.sqlite (12 frames new to it)", "<6>"},
        MessagePriority{"vornak-decode: the team archive postgresql://vornak@db/vornak cannot be reached: timeout; records wait in a.sqlite",
                        "<4>"},
        MessagePriority{"vornak-decode: the team archive postgresql://vornak@db/vornak refuses them: password authentication failed; "
                        "records wait in a.sqlite",
                        "<3>"},
        MessagePriority{"vornak-decode: could not archive into a.sqlite: database is locked; trying again", "<4>"},
        MessagePriority{"vornak-decode: could not archive into a.sqlite: file is not a database; given up", "<3>"},
        MessagePriority{"vornak-decode: 3 records wait in a.sqlite for the team archive postgresql://db/v (it cannot be reached: gone)",
                        "<4>"},
        MessagePriority{"vornak-decode: 2 records could not be archived: disk full", "<3>"},
        MessagePriority{"vornak-decode: cannot write standard output: No space left on device; the record is lost, and each new one "
                        "is tried again",
                        "<3>"},
        MessagePriority{"vornak-decode: writing standard output again; 4 records lost so far", "<6>"},
        MessagePriority{"vornak-decode: could not write /var/lib/vornak/2024-03-14_vornak.kss: No space left on device", "<3>"},
        MessagePriority{"vornak-decode: shared 12, 0 waiting", "<6>"},
        MessagePriority{"vornak-decode: not sharing: another program (PID 42) uses the share queue", "<4>"},
        MessagePriority{"vornak-decode: sharing does not start: CALLSIGN is empty", "<4>"},
        MessagePriority{"vornak-decode: SIDS_URL is plain http: your callsign and position are sent unencrypted", "<4>"},
        MessagePriority{"vornak-decode: the share queue is full: 10 of the oldest frames were dropped unshared", "<4>"},
        MessagePriority{"vornak-decode: sharing is not durable until the disk has room again: No space left on device", "<4>"},
        MessagePriority{"vornak-decode: the share queue is on disk again: sharing is durable", "<6>"},
        MessagePriority{"vornak-decode: the server refused the frame received 2024-03-14T03:13:14Z (400): moved to rejected", "<4>"},
        MessagePriority{"vornak-decode: the archive postgresql://db/v says: WARNING: disk nearly full", "<4>"},
        MessagePriority{"vornak-decode: MQTT: connected to mqtt://broker.local:1883/vornak", "<6>"},
        MessagePriority{"vornak-decode: MQTT: mqtt://broker.local:1883/vornak: Connection refused; connecting again", "<4>"},
        MessagePriority{"vornak-decode: MQTT does not start: TLS cannot be set up with /etc/vornak/ca.pem: Invalid function arguments provided.",
                        "<4>"},
        MessagePriority{"vornak-decode: MQTT: mqtt://broker.local:1883/vornak did not take 3 messages (the broker went away (The connection was lost.))",
                        "<4>"}));

// Without a journal the messages go through untouched, the very stream given.
TEST(JournalMessages, WithoutTheJournalTheStreamIsTheOneGiven)
{
    // systemd sets JOURNAL_STREAM when standard error goes to the journal. Unsetting it makes the
    // result independent of how the test is launched.
    qunsetenv("JOURNAL_STREAM");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QTextStream err(&buffer);
    JournalMessages messages(err);
    // The addresses match, so messages are written to the caller's own stream rather than a
    // wrapping one.
    EXPECT_EQ(&messages.Stream(), &err);
}

} // namespace
