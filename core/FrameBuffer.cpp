/*
 * Holds the out-of-line parts of the frame buffer: the out-of-range error message and the 32-bit
 * big-endian read.
 */
#include "core/FrameBuffer.h"

#include <stdexcept>
#include <string>

#include "core/ByteConversions.h"
#include "core/UserNotifier.h"

void FrameBuffer::throwOutOfRange(const char* what, int value, int last)
{
    throw std::out_of_range(std::string(what) + ' ' + std::to_string(value) + " outside 0.."
                            + std::to_string(last));
}

double FrameBuffer::ReadU32BE(int index) const
{
    // The last allowed start is Size - 4, so that bytes index..index+3 all lie inside the buffer.
    checkIndex(index, Size - 4);
    const std::uint8_t reversed[4] = {bytes_[index + 3], bytes_[index + 2], bytes_[index + 1],
                                      bytes_[index]};
    RecordedNotices unreachable; // positions 1..4 of a four-byte array never fail
    return BytesToNumber({reversed, 1}, 1, 4, true, unreachable);
}
