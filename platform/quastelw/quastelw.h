// quastelw: the base library, as this library uses it.
//
// Everything lives in the namespace QUASTEL_NS: Quastel500 on the 64-bit
#include "tessaran/line.h"  // fixes TESSARAN_LINE32 for every includer

// line, Quastel400 on the 32-bit line (TESSARAN_LINE32). Wide text is UTF-16
// (char16_t); the system code page is UTF-8. What each type promises:
//
// SWCharString (swcharstring.h)
//   Wide string. Built from a C string up to its first NUL (null = empty) or
//   from a pointer and a length (NULs kept). getNBytesForUTF8()/toUTF8()
//   give the UTF-8 form without a NUL, an unpaired surrogate as U+FFFD.
//   fromUTF8()/copyFrom() replace the content and return false on ill-formed
//   input, keeping the text with U+FFFD for each bad subpart. find/rfind,
//   substr/before/after, comparison by code unit, concatenation,
//   fromUTF8String()/toUTF8String() with zq_utf8string.
//
// SAnsiString (ansistring.h)
//   Narrow text in the system code page. copyFrom(wide) fails, leaving the
//   string as it was, when the wide text holds an unpaired surrogate.
//
// CRefCount, CSmartRefCountPtr<T> (refcount.h)
//   Counted object: count starts at 1, atomic addRef/release, deleted by the
//   release that reaches 0; virtual slots addRef, release, destructor.
//   Smart pointer: a reference per holder; attach/detach adopt and hand back
//   one; -> on an empty pointer reports "m_pointer != NULL" and yields null.
//
// ShouldAssert, SAssert (sassert.h)
//   Assertion reports: recorded, written to stderr, then the caller goes on.
//   GetAssertCount/GetRecentAsserts/ResetAssertLog let tests read them.
//
// g_traceIsOff, ShouldTrace_slowpath, STraceObj, STraceParameter (tracer.h)
//   Tracer: off until EnableTracing(level); "%1".."%9" substituted; records
//   go to a replaceable sink (stderr by default).
//
// SResString (resstring.h)
//   The library's own texts by numeric id; unknown ids give an empty text.
//
// SIArray<T> (siarray.h)
//   Resizable array by value; new elements default-constructed; access
//   bounds-checked (std::out_of_range).
//
// SGUID (guid.h)
//   Random identifier; text "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (no '.'),
//   parsed strictly: isValid() tells whether a text was accepted.
//
// SFile, SFileSys, AppendSlashToDir (file.h)
//   Whole-file read/write, existence, one-level and all-level directory
//   creation (SFile::defaultPermissions), removal, the temp directory.
//
// SDateTime, STimeZone, sicDATEToSDateTime, sicSDateTimeToDATE,
// sicSDateTimeToTime_t, sicTime_tToSDateTime (datetime.h)
//   Calendar fields; GetTimeT(zone); the platform DATE (double days since
//   1899-12-30) to and from fields; time_t in the local zone.
//
// SScrambler (scrambler.h)
//   Encrypts and decrypts stored secrets: AES-256-GCM, "enc1:" + base64, key
//   from SetKeyHex, TESSARAN_SECRET_KEY or TESSARAN_SECRET_KEY_FILE, never
//   built in. Any failure returns false and leaves the output untouched.
#ifndef QUASTELW_QUASTELW_H
#define QUASTELW_QUASTELW_H

#include "quastelw/ansistring.h"
#include "quastelw/datetime.h"
#include "quastelw/file.h"
#include "quastelw/guid.h"
#include "quastelw/namespace.h"
#include "quastelw/refcount.h"
#include "quastelw/resstring.h"
#include "quastelw/sassert.h"
#include "quastelw/scrambler.h"
#include "quastelw/siarray.h"
#include "quastelw/swcharstring.h"
#include "quastelw/tracer.h"

#endif  // QUASTELW_QUASTELW_H
