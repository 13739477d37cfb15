/*
 * Checks FrameBuffer's fixed byte store. It starts zeroed. GetBit numbers bits from the least
 * significant. ReadU32BE joins four bytes, most significant first, into an unsigned value returned
 * as a double. Any access past either end of the Size bytes throws std::out_of_range.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/FrameBuffer.h"

namespace {

TEST(FrameBuffer, StartsAllZero)
{
    const FrameBuffer frame;
    for (int i = 0; i < FrameBuffer::Size; ++i)
        ASSERT_EQ(frame.GetByte(i), 0) << i;
}

TEST(FrameBuffer, GetBitCountsFromTheLeastSignificantBit)
{
    FrameBuffer frame;
    // 0x20 has only bit 5 set, so bit 5 reads 1 and its neighbour, bit 4, reads 0.
    frame.Store(43, 0x20);
    EXPECT_EQ(frame.GetBit(43, 5), 1);
    EXPECT_EQ(frame.GetBit(43, 4), 0);
    frame.Store(43, 0x01);
    EXPECT_EQ(frame.GetBit(43, 0), 1);
    EXPECT_EQ(frame.GetBit(43, 7), 0);
}

TEST(FrameBuffer, ReadU32BEIsUnsignedBigEndian)
{
    FrameBuffer frame;
    const std::uint8_t clock[] = {0x2A, 0x5B, 0x3C, 0x10};
    for (int i = 0; i < 4; ++i)
        frame.Store(30 + i, clock[i]);
    EXPECT_EQ(frame.ReadU32BE(30), 710622224.0);
    // Offset 252 starts the last four bytes, so it is the highest start ReadU32BE accepts.
    // All-ones gives 2^32 - 1, which shows that no sign bit is taken.
    for (int i = 0; i < 4; ++i)
        frame.Store(252 + i, 0xFF);
    EXPECT_EQ(frame.ReadU32BE(252), 4294967295.0);
}

TEST(FrameBuffer, AccessOutsideTheBufferThrows)
{
    FrameBuffer frame;
    EXPECT_THROW(frame.GetByte(256), std::out_of_range);
    EXPECT_THROW(frame.GetByte(-1), std::out_of_range);
    EXPECT_THROW(frame.GetBit(0, 8), std::out_of_range);
    // 253 fails because its four bytes would run one past the end, even though byte 253 itself
    // exists.
    EXPECT_THROW(frame.ReadU32BE(253), std::out_of_range);
    EXPECT_THROW(frame.Store(256, 1), std::out_of_range);
    EXPECT_NO_THROW(frame.Store(255, 1));
    EXPECT_EQ(frame.GetByte(255), 1);
}

} // namespace
