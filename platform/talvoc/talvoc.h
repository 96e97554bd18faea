// talvoc: the platform's internationalisation library, as the library uses it.
//
// zq_utf8string (zq_utf8string.h)
//   Counted UTF-8 text. From a C string it reads up to the first NUL; from
//   (pointer, length) it keeps every byte, NULs included. Byte-order
//   comparison, so it keys std::map; c_str() is always NUL-terminated.
//
// ucs2string (ucs2string.h)
//   Wide text in 16-bit units (UTF-16), the text of components and of the
//   format library. fromUtf8/toUtf8 never fail: malformed input becomes U+FFFD.
//   Keeps NULs when built with a length; code-unit order comparison.
//
// zq_utf (utf_codec.h)
//   The UTF-16 <-> UTF-8 codecs under ucs2string and the base library's
//   strings: exact UTF-8 length and writer, one-code-point encode and decode
//   steps (ill-formed bytes give U+FFFD and their maximal subpart), a
//   whole-text decoder reporting ill-formed input.
//
// zq_locale, Loc::getDefaultLocale/setDefaultLocale (zq_locale.h)
//   A locale named "language_country"; isWellFormed() checks the shape only.
//   The process's default locale text, "en_US" until set; thread-safe.
//
// zqTimeZone (zq_timezone.h)
//   UTC, the host's local zone (TZ and the system's zone data, re-read on each
//   question) or a fixed offset. offsetsAt gives the standard offset and the
//   daylight-saving amount in milliseconds at an instant.
//
// zqCalendarTime (zq_calendar_time.h)
//   Proleptic Gregorian calendar fields of an instant in one zone (the host's
//   local zone by default), starting at the current time. setTime(time_t),
//   get(field), lenient set(field, value), setDate/setDateTime. MONTH counts
//   from 0; ZONE_OFFSET is the standard offset in milliseconds, DST_OFFSET the
//   daylight-saving amount in effect.
//
// FmtLib (fmtlib.h)
//   Serial pattern readers (CreateSerialStringFormatNumber/Date; parse gives a
//   negative code on failure), Selvane pattern writers
//   (CreateSelvaneStringFormatNumber/Date; write gives false for a token the
//   target locale lacks), CreatePreferences and CreateSettings (negative code
//   on failure; settings texts 12 date, 13 time, 14 date-time, 20 number, in
//   the serial convention), CreateNumberFormat/CreateDateFormat (null for a
//   pattern of the other kind) whose format(value, text) gives false on
//   failure. Failure switches (SetFailure, ScopedFailure) let tests make each
//   step fail.
#ifndef TALVOC_TALVOC_H
#define TALVOC_TALVOC_H

#include "talvoc/fmtlib.h"
#include "talvoc/ucs2string.h"
#include "talvoc/utf_codec.h"
#include "talvoc/zq_calendar_time.h"
#include "talvoc/zq_locale.h"
#include "talvoc/zq_timezone.h"
#include "talvoc/zq_utf8string.h"

#endif  // TALVOC_TALVOC_H
