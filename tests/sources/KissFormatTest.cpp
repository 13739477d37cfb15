/*
 * Tests the KISS byte-level helpers: escaping a payload into a frame between FENDs, undoing the
 * escape pairs, splitting a byte stream at FENDs, and reading reception times from timestamp
 * frames in numeric or text form. The deframer keeps an unfinished frame across feeds and can drop
 * frames longer than a limit. Helpers build byte arrays from integers, collect the deframer's
 * frames as copies, feed one stream in two pieces at any split, and render an optional reception
 * as one string so each case compares in a single EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <QtEndian>

#include "sources/KissFormat.h"
#include "support/Beacons.h"

namespace {

// Each int becomes one byte; values above 127 become negative chars with the same bits.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out += static_cast<char>(value);
    return out;
}

// All 256 byte values in order, so each byte's index equals its value.
QByteArray allByteValues()
{
    QByteArray out;
    for (int value = 0; value < 256; ++value)
        out += static_cast<char>(value);
    return out;
}

// Each frame is handed out as a view, so it is copied into a QByteArray as it arrives.
std::vector<QByteArray> feed(KissDeframer& deframer, QByteArrayView bytes)
{
    std::vector<QByteArray> frames;
    deframer.Feed(bytes, [&](QByteArrayView frame) { frames.push_back(frame.toByteArray()); });
    return frames;
}

// Feeds the bytes before split and then the rest, so a frame may straddle the two feeds; the
// frames from both feeds are joined in order.
std::vector<QByteArray> feedInTwo(KissDeframer& deframer, QByteArrayView bytes, qsizetype split)
{
    std::vector<QByteArray> frames = feed(deframer, bytes.first(split));
    for (QByteArray& frame : feed(deframer, bytes.sliced(split)))
        frames.push_back(std::move(frame));
    return frames;
}

std::vector<QByteArray> framesOf(std::initializer_list<const char*> texts)
{
    std::vector<QByteArray> out;
    for (const char* text : texts)
        out.emplace_back(text);
    return out;
}

// Renders the text, plus " @" and the milliseconds when the instant is known, or "(none)", so
// optional receptions compare as strings and show in failure messages.
std::string shown(const std::optional<Reception>& reception)
{
    if (!reception)
        return "(none)";
    return reception->text.toStdString() + (reception->utcMs ? " @" + std::to_string(*reception->utcMs) : std::string());
}

// The TIMESTAMP command byte followed by the count's eight bytes in big-endian order, nine bytes
// in all.
QByteArray numericStamp(quint64 milliseconds)
{
    char count[8];
    qToBigEndian(milliseconds, count);
    return Kiss::TIMESTAMP + QByteArray(count, 8);
}

// The comma does not show in the stamp's expected text, where the milliseconds keep their point;
// only the day.month.year date order changes.
LocaleText dayMonthYearLocale()
{
    return LocaleText(u',', QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
}

} // namespace

// Only DB DC and DB DD are pairs, read from left to right, so DB DB DC gives DB C0; a lone DB, or
// a DB followed by any other byte, is kept as is.
TEST(KissUnescape, ReplacesTheTwoEscapePairsOnly)
{
    struct Case {
        QByteArray raw;
        QByteArray sent;
    };
    const Case cases[] = {
        {{}, {}},
        {bytesOf({0x00, 0x41, 0xDC, 0xDD}), bytesOf({0x00, 0x41, 0xDC, 0xDD})},
        {bytesOf({0xDB, 0xDC}), bytesOf({0xC0})},
        {bytesOf({0xDB, 0xDD}), bytesOf({0xDB})},
        {bytesOf({0xDB, 0xDD, 0xDC}), bytesOf({0xDB, 0xDC})},
        {bytesOf({0xDB, 0xDB, 0xDC}), bytesOf({0xDB, 0xC0})},
        {bytesOf({0xDB, 0xDB, 0xDD}), bytesOf({0xDB, 0xDB})},
        {bytesOf({0xDB, 0xDC, 0xDD}), bytesOf({0xC0, 0xDD})},
        {bytesOf({0x01, 0xDB, 0x41, 0xDB}), bytesOf({0x01, 0xDB, 0x41, 0xDB})},
        {bytesOf({0xDB, 0xDC, 0xDB, 0xDC, 0xDB, 0xDD}), bytesOf({0xC0, 0xC0, 0xDB})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KissUnescape(c.raw), c.sent) << c.raw.toHex(' ').toStdString();
}

TEST(KissFrame, EscapesFendAndFescBetweenTwoFends)
{
    // C0 goes out as DB DC and DB as DB DD, with every other byte unchanged; an empty payload
    // becomes just two FENDs.
    EXPECT_EQ(KissFrame(bytesOf({0xC0, 0xDB, 0xDC, 0xDD, 0x01})),
              bytesOf({0xC0, 0xDB, 0xDC, 0xDB, 0xDD, 0xDC, 0xDD, 0x01, 0xC0}));
    EXPECT_EQ(KissFrame({}), bytesOf({0xC0, 0xC0}));
}

TEST(KissFrame, EveryByteValueSurvivesFramingDeframingAndUnescaping)
{
    const QByteArray all = allByteValues();
    const QByteArray wire = KissFrame(all);
    // The only FENDs are the two around the frame, so escaping left no C0 inside it.
    EXPECT_EQ(wire.count(Kiss::FEND), 2);

    KissDeframer deframer;
    const std::vector<QByteArray> frames = feed(deframer, wire);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(KissUnescape(frames[0]), all);

    // Each value on its own, so the one-byte frames C0 and DB come through as well.
    QByteArray stream;
    for (const char value : all)
        stream += KissFrame(QByteArrayView(&value, 1));
    // The same deframer is reused; it has nothing pending after the first frame, so the 256 frames
    // come out alone.
    const std::vector<QByteArray> single = feed(deframer, stream);
    ASSERT_EQ(single.size(), 256u);
    for (int value = 0; value < 256; ++value)
        EXPECT_EQ(KissUnescape(single[value]), all.mid(value, 1)) << value;
}

// Each FEND closes the frame before it and opens the next. Empty frames are not delivered, bytes
// before the first FEND are dropped, and bytes after the last FEND stay pending.
TEST(KissDeframer, SplitsAStreamAtEveryFend)
{
    struct Case {
        const char* name;
        QByteArray stream;
        std::vector<QByteArray> frames;
        qsizetype pending;
    };
    const Case cases[] = {
        {"one frame", "\xC0" "AB" "\xC0", framesOf({"AB"}), 0},
        {"two FENDs between frames", "\xC0" "A" "\xC0\xC0" "B" "\xC0", framesOf({"A", "B"}), 0},
        {"one FEND shared by two frames", "\xC0" "A" "\xC0" "B" "\xC0" "C" "\xC0",
         framesOf({"A", "B", "C"}), 0},
        {"bytes before the first and after the last FEND", "noise\xC0" "A" "\xC0" "tail",
         framesOf({"A"}), 4},
        {"empty frames", "\xC0\xC0\xC0" "A" "\xC0\xC0", framesOf({"A"}), 0},
        {"text between frames is a frame of its own", "\xC0" "A" "\xC0 hello \xC0" "B" "\xC0",
         framesOf({"A", " hello ", "B"}), 0},
        {"escapes are handed out as received", "\xC0\xDB\xDC\xDB\xDD\xC0",
         std::vector<QByteArray>{bytesOf({0xDB, 0xDC, 0xDB, 0xDD})}, 0},
        {"no FEND at all", "noise", {}, 0},
    };
    for (const Case& c : cases) {
        KissDeframer deframer;
        EXPECT_EQ(feed(deframer, c.stream), c.frames) << c.name;
        EXPECT_EQ(deframer.PendingLength(), c.pending) << c.name;
        // No limit was given, so nothing is discarded.
        EXPECT_EQ(deframer.DiscardedFrames(), 0) << c.name;
    }
}

// A frame lying wholly within one feed is not copied: its data lie inside the stream passed in.
TEST(KissDeframer, FramesWithinOneFeedAreViewsIntoTheCallersBytes)
{
    const QByteArray stream = KissFrame("first") + KissFrame("second");
    KissDeframer deframer;
    int frames = 0;
    deframer.Feed(stream, [&](QByteArrayView frame) {
        ++frames;
        EXPECT_GE(frame.data(), stream.data());
        EXPECT_LE(frame.data() + frame.size(), stream.data() + stream.size());
    });
    EXPECT_EQ(frames, 2);
}

// A frame still open at the end of a feed is held, PendingLength counts its bytes so far, and the
// next FEND delivers the joined CDEFG.
TEST(KissDeframer, FeedsAreJoinedUntilTheClosingFend)
{
    KissDeframer deframer;
    EXPECT_EQ(feed(deframer, "\xC0" "A" "\xC0"), framesOf({"A"}));
    EXPECT_EQ(feed(deframer, "\xC0" "B" "\xC0"), framesOf({"B"}));
    EXPECT_TRUE(feed(deframer, "\xC0" "CD").empty());
    EXPECT_EQ(deframer.PendingLength(), 2);
    EXPECT_TRUE(feed(deframer, "EF").empty());
    EXPECT_EQ(deframer.PendingLength(), 4);
    EXPECT_EQ(feed(deframer, "G\xC0" "H" "\xC0"), framesOf({"CDEFG", "H"}));
    EXPECT_EQ(deframer.PendingLength(), 0);
}

TEST(KissDeframer, ASplitAtAnyPositionGivesTheSameFrames)
{
    // The noise "xx" is dropped and "yy" stays pending. The limit counts bytes as received: the
    // first frame is four bytes (00 DB DC 41), so a limit of 4 keeps it and 3 drops it, at every
    // split from 0 to 16.
    const QByteArray stream =
        QByteArrayLiteral("xx\xC0\x00\xDB\xDC" "A" "\xC0\xC0\x09" "B" "\xC0" "C" "\xC0" "yy");
    ASSERT_EQ(stream.size(), 16);
    const std::vector<QByteArray> whole = {bytesOf({0x00, 0xDB, 0xDC, 0x41}), "\x09" "B", "C"};
    for (qsizetype split = 0; split <= stream.size(); ++split) {
        KissDeframer unlimited;
        EXPECT_EQ(feedInTwo(unlimited, stream, split), whole) << "split at " << split;
        EXPECT_EQ(unlimited.PendingLength(), 2) << "split at " << split;

        KissDeframer justLongEnough(4);
        EXPECT_EQ(feedInTwo(justLongEnough, stream, split), whole) << "split at " << split;
        EXPECT_EQ(justLongEnough.DiscardedFrames(), 0) << "split at " << split;

        KissDeframer oneShort(3);
        EXPECT_EQ(feedInTwo(oneShort, stream, split), framesOf({"\x09" "B", "C"}))
            << "split at " << split;
        EXPECT_EQ(oneShort.DiscardedFrames(), 1) << "split at " << split;
    }
}

// A frame of exactly the limit is delivered; one byte more drops it, it is counted once, and the
// next frame still arrives.
TEST(KissDeframer, AFrameOfExactlyTheLimitIsDeliveredAndOneMoreIsDiscarded)
{
    const QByteArray atLimit = "\xC0" "AAAA" "\xC0" "B" "\xC0";
    const QByteArray overLimit = "\xC0" "AAAAA" "\xC0" "B" "\xC0";
    for (qsizetype split = 0; split <= atLimit.size(); ++split) {
        KissDeframer deframer(4);
        EXPECT_EQ(feedInTwo(deframer, atLimit, split), framesOf({"AAAA", "B"})) << split;
        EXPECT_EQ(deframer.DiscardedFrames(), 0) << split;
    }
    for (qsizetype split = 0; split <= overLimit.size(); ++split) {
        KissDeframer deframer(4);
        EXPECT_EQ(feedInTwo(deframer, overLimit, split), framesOf({"B"})) << split;
        EXPECT_EQ(deframer.DiscardedFrames(), 1) << split;
    }
}

TEST(KissDeframer, AnOversizedFrameIsDroppedAsItGrowsAndTheNextOneFollows)
{
    // Once a pending frame grows past the limit its bytes are let go, so pending falls to 0.
    // Everything up to the next FEND is then skipped without being counted again, and the frame
    // after that FEND is delivered.
    KissDeframer deframer(4);
    EXPECT_TRUE(feed(deframer, "\xC0" "ABC").empty());
    EXPECT_EQ(deframer.PendingLength(), 3);
    EXPECT_TRUE(feed(deframer, "DE").empty());
    EXPECT_EQ(deframer.PendingLength(), 0);
    EXPECT_EQ(deframer.DiscardedFrames(), 1);
    EXPECT_TRUE(feed(deframer, "FGHIJKL").empty());
    EXPECT_EQ(deframer.PendingLength(), 0);
    EXPECT_EQ(feed(deframer, "M\xC0" "XY" "\xC0"), framesOf({"XY"}));
    EXPECT_EQ(deframer.DiscardedFrames(), 1);
}

TEST(KissDeframer, ResetForgetsTheUnfinishedFrame)
{
    KissDeframer deframer;
    // Reset drops the pending AB, so the "CD" before the next FEND counts as bytes before a first
    // FEND and is dropped too.
    EXPECT_TRUE(feed(deframer, "\xC0" "AB").empty());
    deframer.Reset();
    EXPECT_EQ(deframer.PendingLength(), 0);
    EXPECT_EQ(feed(deframer, "CD\xC0" "EF" "\xC0"), framesOf({"EF"}));
}

// A numeric stamp also gives the instant, where its date can be shown; a text stamp is
// kept as it reads.
TEST(KissTimestamp, ReadsNumericAndTextStamps)
{
    struct Case {
        const char* name;
        QByteArray frame;
        const char* text;  // nullptr: no usable time
        std::optional<qint64> utcMs = std::nullopt;
        LocaleText locale = pointLocale();
    };
    const QByteArray stamp = "2022-01-26 19:39:39.123 UTC";
    // A text stamp is the 27 bytes that end with the first "UTC", so at least 24 bytes must come
    // before it. With exactly 24 the text takes in the command byte; with 23 there is no time, and
    // bytes after UTC are ignored. A numeric count past the last showable second keeps only the
    // millisecond remainder, and midnight drops the clock time.
    const Case cases[] = {
        {"the documented example", bytesOf({0x09, 0x00, 0x00, 0x01, 0x7E, 0x97, 0xE6, 0x98, 0xF3}),
         "2022-01-26 19:39:39.123 UTC", 1643225979123},
        {"the example as day.month.year",
         bytesOf({0x09, 0x00, 0x00, 0x01, 0x7E, 0x97, 0xE6, 0x98, 0xF3}),
         "26.01.2022 19:39:39.123 UTC", 1643225979123, dayMonthYearLocale()},
        {"remainder 5", numericStamp(1643225979005), "2022-01-26 19:39:39.005 UTC", 1643225979005},
        {"remainder 0", numericStamp(1643225979000), "2022-01-26 19:39:39.000 UTC", 1643225979000},
        {"midnight shows the date alone", numericStamp(1643155200000), "2022-01-26.000 UTC", 1643155200000},
        {"the last showable second", numericStamp(253402300799999),
         "9999-12-31 23:59:59.999 UTC", 253402300799999},
        {"one second later has no date", numericStamp(253402300800000), ".000 UTC"},
        {"a huge count has no date", numericStamp(1000000000000000123ULL), ".123 UTC"},
        {"the count is unsigned", numericStamp(0xFFFFFFFFFFFFFFFFULL), ".615 UTC"},
        {"the stamp the writer puts down", Kiss::TIMESTAMP + stamp, "2022-01-26 19:39:39.123 UTC"},
        {"text around the stamp", Kiss::TIMESTAMP + QByteArray("ab") + stamp + "tail",
         "2022-01-26 19:39:39.123 UTC"},
        {"UTC at position 25 takes the command byte too",
         Kiss::TIMESTAMP + QByteArray("2022-01-26 19:39:39.123UTC"),
         "\x09" "2022-01-26 19:39:39.123UTC"},
        {"UTC at position 24", Kiss::TIMESTAMP + QByteArray("022-01-26 19:39:39.123UTC"), nullptr},
        {"only the first UTC counts", Kiss::TIMESTAMP + QByteArray("UTC ") + stamp, nullptr},
        {"command byte and UTC only", Kiss::TIMESTAMP + QByteArray("UTC"), nullptr},
        {"no UTC", Kiss::TIMESTAMP + QByteArray("2022-01-26 19:39:39.123 GMT"), nullptr},
        {"a data frame", QByteArray(1, '\0') + stamp, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Reception> expected =
            c.text ? std::optional(Reception(QString::fromLatin1(c.text), c.utcMs)) : std::nullopt;
        // Both sides go through shown, so a case passes only when the text and the presence and
        // value of the instant all match.
        EXPECT_EQ(shown(KissTimestamp(c.frame, c.locale)), shown(expected)) << c.name;
    }
}

// The frame the capture log puts before each entry reads back as the text it was given.
TEST(KissTimestampFrame, FramesTheTextAndReadsBackAsIt)
{
    const QString text = QStringLiteral("2022-01-26 19:39:39.123 UTC");
    // The frame is the TIMESTAMP command byte and the text between two FENDs. Reading it back
    // strips the FENDs and unescapes, as a file reader would, and gives a reception equal to
    // Reception(text).
    const QByteArray frame = KissTimestampFrame(text);
    EXPECT_EQ(frame, QByteArray("\xC0\x09" "2022-01-26 19:39:39.123 UTC\xC0"));
    EXPECT_EQ(shown(KissTimestamp(KissUnescape(frame.sliced(1, frame.size() - 2)), pointLocale())),
              shown(Reception(text)));
}
