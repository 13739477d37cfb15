#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>

#include "sources/KissFormat.h"
#include "sources/LiveReception.h"

namespace {

constexpr std::size_t kSeedLength = 8;

// splitmix64: the cut points follow from the input alone, so a crash replays.
std::uint64_t nextRandom(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// Mostly short reads, now and then one longer than a whole frame may be.
qsizetype chunkLength(std::uint64_t& state)
{
    const std::uint64_t r = nextRandom(state);
    const std::uint64_t range = (r & 3) == 0 ? 2 * LiveReception::MAX_FRAME_LENGTH + 2 : 16;
    return static_cast<qsizetype>(1 + (r >> 2) % range);
}

struct Deframed {
    std::vector<QByteArray> frames;
    long long discarded = 0;
    qsizetype pending = 0;

    bool operator==(const Deframed&) const = default;
};

template <typename FeedAll>
Deframed deframe(FeedAll feedAll)
{
    Deframed out;
    KissDeframer deframer(LiveReception::MAX_FRAME_LENGTH);
    feedAll([&](QByteArrayView bytes) {
        deframer.Feed(bytes, [&](QByteArrayView frame) { out.frames.push_back(frame.toByteArray()); });
    });
    out.discarded = deframer.DiscardedFrames();
    out.pending = deframer.PendingLength();
    return out;
}

} // namespace

// TCP cuts the stream anywhere: fed read by read, the live client's deframer must find
// exactly the frames of one feed of the whole stream. The first bytes choose the cuts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t seedLength = std::min(size, kSeedLength);
    std::uint64_t seed = 0;
    std::memcpy(&seed, data, seedLength);
    const QByteArrayView stream(data + seedLength, static_cast<qsizetype>(size - seedLength));

    const Deframed whole = deframe([&](const auto& feed) { feed(stream); });
    const Deframed chunked = deframe([&](const auto& feed) {
        for (qsizetype pos = 0; pos < stream.size();) {
            const qsizetype length = std::min(chunkLength(seed), stream.size() - pos);
            feed(stream.sliced(pos, length));
            pos += length;
        }
    });
    if (!(whole == chunked))
        __builtin_trap();

    // Un-escaping is the two replacement passes, and escaping undoes it.
    for (const QByteArray& frame : whole.frames) {
        const QByteArray unescaped = KissUnescape(frame);
        const QByteArray twoPasses =
            QByteArray(frame).replace("\xDB\xDC", "\xC0").replace("\xDB\xDD", "\xDB");
        const QByteArray framed = KissFrame(unescaped);
        if (unescaped != twoPasses || KissUnescape(framed.sliced(1, framed.size() - 2)) != unescaped)
            __builtin_trap();
    }
    return 0;
}
