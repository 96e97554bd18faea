// LQTools: the platform's tool library, as this library uses it.
//
// Logging (log.h)
//   PXLogError / PXLogInformation(level, caption, format, ...): one record at
//     `level` with a printf-style text; an empty format logs the caption alone.
//   PXLogError / PXLogInformation(sessionId, userName, level, caption, format,
//     va_list): the per-user forms.
//   PXLogIsEnable(level): whether `level` is written. Level 16 (ordinary) is on
//     and level 4 (per-user) off unless TESSARAN_LOG_LEVELS says otherwise;
//     records go to standard error or to the file TESSARAN_LOG_FILE.
//   lqtools::test::LogCapture, SetEnabledLevels: tests read records and set
//     the levels.
//
// Named locks (named_lock.h)
//   CISemaphore(id): the process-wide read/write lock of that number;
//     read_lock(), write_lock(), unlock(); the destructor releases. Not
//     recursive; upgrading is unlock() then write_lock().
//
// Message catalogue (catalogue.h)
//   get_msg_locale("toolsmsg", locale, number, text) -> bool: a numbered text
//     in the locale's language (English and French; English otherwise).
//   PXFormatMessage(text, argument): fills the "%1" insert.
//   CreateStringError(prefix, message, err): err := prefix + message.
//
// Threads and time (clock.h)
//   pthread_*, localtime_r: the POSIX calls themselves.
//   lqtools::sleep(seconds), lqtools::now() (the library's _time64): whole
//     seconds, replaceable in tests (lqtools::test::SetSleepHook,
//     SetClockHook).
//   CDateEx (date.h): a local date and time from a time_t or from fields, back
//     to a time_t; a time-only value has year, month and day 0.
//   lqtools::StartLibraryThread(caption, body), RunLogged(caption, body)
//     (library_thread.h): every thread the library starts runs through them,
//     so that an exception is logged with its reason instead of ending the
//     host.
//
// Text (number_text.h, text.h, fields.h, url_text.h, xml_text.h,
// string_builder.h, wide_text.h), all on UTF-8:
//   px_atoi, px_atol, px_atof, is_numeric, itos, px_ltoa: numbers and text,
//     locale-independent, saturating.
//   px_strcmp (byte order), px_stricmp (ASCII case ignored), find_helper
//     (position or -1), ReplaceAll, Clean / CleanAfter (trim), px_sprintf,
//     GetNextToken (tokens up to a delimiter).
//   ExtractString, ExtractChar: fields ended by a tab (kFieldSeparator), a
//     line feed or the end of the text.
//   EscapeURL: percent-encoding of all but the unreserved characters.
//   escapeXML, unescapeXML (the five XML entities, in place; XMLEscaped and
//     XMLUnescaped return a copy instead), unescapeXMLFromOV (in place, also
//     numeric character references), ReadParam, GetAttributeString: XML
//     text and attributes.
//   px_string_builder: a text built piece by piece.
//   PX_QUASTEL_HELPER::sstring_to_px_string: SWCharString to zq_utf8string.
//
// Process settings
//   SetCorbaNameServer / GetCorbaNameServer (corba_name.h): the CMS name,
//     copied in and out under a lock.
//   decrypt(text) (crypt.h): a password in the base library's encrypted form
//     to clear text, in place; false (text unchanged) when it cannot be.
//
// Paths and files (paths.h), under the server directory TESSARAN_SERVER_DIR:
//   GetBinDir, GetServerAppsServerFolder, GetServerConfPath(name, path),
//   WriteFile(path, bytes, length) (confined to the server directory),
//   PX_FILE_HELPER::RemoveDir(dir, err).
//
// 32-bit line (exception.h)
//   ToolsException(code, SAExceptionThrowSiteInfo(source, line), text).
#ifndef LQTOOLS_LQTOOLS_H
#define LQTOOLS_LQTOOLS_H

#include "lqtools/catalogue.h"
#include "lqtools/clock.h"
#include "lqtools/corba_name.h"
#include "lqtools/crypt.h"
#include "lqtools/date.h"
#include "lqtools/exception.h"
#include "lqtools/fields.h"
#include "lqtools/library_thread.h"
#include "lqtools/log.h"
#include "lqtools/named_lock.h"
#include "lqtools/number_text.h"
#include "lqtools/paths.h"
#include "lqtools/string_builder.h"
#include "lqtools/text.h"
#include "lqtools/url_text.h"
#include "lqtools/wide_text.h"
#include "lqtools/xml_text.h"

#endif  // LQTOOLS_LQTOOLS_H
