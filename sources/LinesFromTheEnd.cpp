#include "sources/LinesFromTheEnd.h"

#include <cstring>
#include <string.h>

namespace {

constexpr qint64 BLOCK_SIZE = 256 * 1024;

} // namespace

LinesFromTheEnd::LinesFromTheEnd(qint64 size, ReadAt read)
    : read_(std::move(read)), windowStart_(size), end_(size)
{
}

// The window grows by a block at its start and lets go of what lies after end_.
bool LinesFromTheEnd::readBlockBefore()
{
    const qint64 length = std::min(BLOCK_SIZE, windowStart_);
    const qint64 kept = end_ - windowStart_;
    // Two buffers by turns: the bytes move, and no block is allocated anew.
    spare_.resize(length + kept);
    if (!read_(windowStart_ - length, spare_.data(), length)) {
        failed_ = true;
        return false;
    }
    std::memcpy(spare_.data() + length, window_.constData(), static_cast<size_t>(kept));
    window_.swap(spare_);
    windowStart_ -= length;
    return true;
}

std::optional<QByteArrayView> LinesFromTheEnd::Next()
{
    while (end_ >= 0) {
        qint64 start = 0;
        for (;;) {
            const qint64 searched = end_ - windowStart_;
            const void* lf = searched > 0 ? ::memrchr(window_.constData(), '\n', static_cast<size_t>(searched)) : nullptr;
            if (lf) {
                start = windowStart_ + (static_cast<const char*>(lf) - window_.constData()) + 1;
                break;
            }
            if (windowStart_ == 0)
                break;
            if (!readBlockBefore())
                return std::nullopt;
        }
        qint64 contentEnd = end_;
        if (terminated_ && contentEnd > start && window_[contentEnd - 1 - windowStart_] == '\r')
            --contentEnd;
        const QByteArrayView line(window_.constData() + (start - windowStart_), contentEnd - start);
        end_ = start - 1;  // the LF before this line; -1 when it was the first
        terminated_ = true;
        if (!line.isEmpty())
            return line;
    }
    return std::nullopt;
}
