// Fixed-width scalar names of the COM run time.
//
// Code written against the platform uses these names in its signatures; on
// Linux `long` is 64 bits, so every 32-bit quantity is spelled with a
// fixed-width type here rather than with `long`.
#ifndef COM_TYPES_H
#define COM_TYPES_H

#include <cstdint>

using BYTE = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using INT = int;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;

#endif  // COM_TYPES_H
