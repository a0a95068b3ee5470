// The one order of index keys: character keys as signed bytes over exactly
// the key length (bytes 0x80-0xFF before 0x00), numeric keys as the doubles
// they hold. Every search, insertion, removal and check orders by these.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>

// Eight bytes at a time: with the top bit of each byte flipped, unsigned
// order is the signed order, and a word loaded most significant byte first
// compares like its bytes in turn.
inline std::strong_ordering TFCCMP(const char* stored, const char* given, int len) {
  int i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, stored + i, 8);
    std::memcpy(&b, given + i, 8);
    if (a == b) continue;
    if constexpr (std::endian::native == std::endian::little) {
      a = __builtin_bswap64(a);
      b = __builtin_bswap64(b);
    }
    a ^= 0x8080808080808080ull;
    b ^= 0x8080808080808080ull;
    return a <=> b;
  }
  for (; i < len; ++i) {
    const auto a = static_cast<signed char>(stored[i]);
    const auto b = static_cast<signed char>(given[i]);
    if (a != b) return a <=> b;
  }
  return std::strong_ordering::equal;
}

// The same for removal, where a NUL in the stored key ends it as a match
// (keys stored shorter than the key length are found by a key that matches
// up to there): whole words while the stored one holds no NUL, then byte by
// byte.
inline std::strong_ordering TFDELCCMP(const char* stored, const char* given, int len) {
  int i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, stored + i, 8);
    if ((a - 0x0101010101010101ull) & ~a & 0x8080808080808080ull) break;  // a NUL in it
    std::memcpy(&b, given + i, 8);
    if (a == b) continue;
    return TFCCMP(stored + i, given + i, 8);
  }
  for (; i < len; ++i) {
    if (stored[i] == 0) return std::strong_ordering::equal;
    const auto a = static_cast<signed char>(stored[i]);
    const auto b = static_cast<signed char>(given[i]);
    if (a != b) return a <=> b;
  }
  return std::strong_ordering::equal;
}

// Numeric keys; two that are not comparable (a NaN) count as equal.
inline std::strong_ordering TFNCMP(const char* stored, const char* given) {
  double a, b;
  std::memcpy(&a, stored, sizeof a);
  std::memcpy(&b, given, sizeof b);
  if (a < b) return std::strong_ordering::less;
  if (a > b) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}
