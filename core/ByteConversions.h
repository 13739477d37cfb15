#pragma once

#include <cstdint>
#include <span>

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// "0x" / "&H" prefixes are accepted; digits are read up to the first non-hex character.
// Longer texts wrap around modulo 2^32, as a 32-bit register would.
std::int32_t HexToLong(QStringView text);

// HexToLong of a Latin-1 text of at most two characters, as a byte, without the general
// parse: the SatNOGS import converts millions of such pairs.
std::uint8_t HexPairToByte(QByteArrayView pair);
// HexPairToByte of every pair of `hex` (the last perhaps a single character), into `out`,
// which has room for them.
void HexPairsToBytes(QByteArrayView hex, std::span<std::uint8_t> out);
