// Hex text of octets, as used by stringified references ("IOR:...") and the
// type-code texts: two digits per octet, read in either case, written lowercase.
#ifndef NORVEX_BASE_OB_HEX_H
#define NORVEX_BASE_OB_HEX_H

#include <cstddef>
#include <string>
#include <vector>

// Decodes `length` hex digits. False (and `bytes` untouched) for an odd length
// or a character that is no hex digit.
bool OBHexDecode(const char* text, size_t length, std::vector<unsigned char>& bytes);
std::string OBHexEncode(const unsigned char* bytes, size_t length);

#endif  // NORVEX_BASE_OB_HEX_H
