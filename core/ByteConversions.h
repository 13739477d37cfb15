#pragma once

#include <cstdint>
#include <span>

#include <QByteArrayView>
#include <QString>
#include <QStringView>

class UserNotifier;

// A run of bytes addressed by positions lowerBound .. lowerBound + size - 1.
struct BoundedBytes {
    std::span<const std::uint8_t> bytes;
    int lowerBound = 0;

    int upperBound() const { return lowerBound + static_cast<int>(bytes.size()) - 1; }
};

inline const QString kStartAfterEndMessage =
    QStringLiteral("Start record can not be greater then End record...!");

// Least significant byte first. An end of 0 or less means "up to the upper bound".
// A start above the end or below zero tells the user and gives -1; a position
// outside the array gives 0.
double BytesToNumber(const BoundedBytes& array, int start, int end, bool topByteUnsigned,
                     UserNotifier& notifier);

QString ByteToHex(std::uint8_t value);
// ByteToHex of every byte, joined without separators.
QString BytesToHex(std::span<const std::uint8_t> bytes);

// "0x" / "&H" prefixes are accepted; digits are read up to the first non-hex character.
// Longer texts wrap around modulo 2^32, as a 32-bit register would.
std::int32_t HexToLong(QStringView text);

// HexToLong of a Latin-1 text of at most two characters, as a byte, without the general
// parse: the SatNOGS import converts millions of such pairs.
std::uint8_t HexPairToByte(QByteArrayView pair);
// HexPairToByte of every pair of `hex` (the last perhaps a single character), into `out`,
// which has room for them.
void HexPairsToBytes(QByteArrayView hex, std::span<std::uint8_t> out);
