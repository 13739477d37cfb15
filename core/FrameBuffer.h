#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

// The one frame about to be decoded. KISS sources put the command byte at index 0 and
// the 58-byte AX.25 frame at 1..58; SatNOGS lines fill 1..58 only. Positions behind a
// shorter frame keep what an earlier frame left there.
//
// Every access outside the buffer throws std::out_of_range; the frame sources absorb it
// and go on with their next step.
class FrameBuffer {
public:
    static constexpr int Size = 256;

    std::uint8_t GetByte(int index) const
    {
        checkIndex(index, Size - 1);
        return bytes_[index];
    }

    std::uint8_t GetBit(int index, int bit) const
    {
        checkIndex(index, Size - 1);
        if (bit < 0 || bit > 7)
            throwOutOfRange("bit number", bit, 7);
        return static_cast<std::uint8_t>((bytes_[index] >> bit) & 1);
    }

    double ReadU32BE(int index) const;

    void Store(int index, std::uint8_t value)
    {
        checkIndex(index, Size - 1);
        bytes_[index] = value;
    }

    // `values` from index `first` on.
    void Store(int first, std::span<const std::uint8_t> values)
    {
        checkIndex(first, Size - 1);
        checkIndex(first + static_cast<int>(values.size()) - 1, Size - 1);
        std::copy(values.begin(), values.end(), bytes_.begin() + first);
    }

private:
    static void checkIndex(int index, int last)
    {
        if (index < 0 || index > last)
            throwOutOfRange("frame buffer index", index, last);
    }
    [[noreturn]] static void throwOutOfRange(const char* what, int value, int last);

    std::array<std::uint8_t, Size> bytes_{};
};
