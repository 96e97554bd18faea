// Locale identifiers. The stand-in keeps no locale data: texts and numbers are
// formatted the same way for every LCID (see variant.h).
#ifndef COM_LCID_H
#define COM_LCID_H

#include "com/types.h"

using LCID = DWORD;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// Comparison flag of VarBstrCmp: letter case does not count.
inline constexpr ULONG NORM_IGNORECASE = 0x00000001;

#endif  // COM_LCID_H
