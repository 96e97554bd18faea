// Display formats of universe objects (32-bit line).
//
// vskFormatConverter reads the query component's format descriptor
// ("_NF~&" + 14 fields each ended by "~&" + "NF_") and converts its patterns
// from the format library's serial convention (how they are stored) to its
// Selvane convention (how the host shows them) for a locale "language_country".
// Every function reports failure as false and writes its outputs only on
// success (convertNumFormat/convertDateFormat leave the unconverted text).
//
// vskFormatHelper formats numbers and dates with the default patterns of the
// report-engine context current on the constructing thread; it throws
// ToolsException (136 cannot be built, 146 number, 147 date). One thread at a
// time.
#ifndef TESSARAN_VSK_FORMAT_CONVERTER_H
#define TESSARAN_VSK_FORMAT_CONVERTER_H

#ifdef TESSARAN_LINE32

#include <memory>

#include "lqtools/date.h"
#include "talvoc/fmtlib.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"

class TESSARAN_API vskFormatConverter {
 public:
  static bool convertFormat(const zq_utf8string& descriptor, zq_utf8string& numberFormat,
                            zq_utf8string& dateFormat, const zq_utf8string& locale);
  static bool convertNumFormat(const zq_utf8string& in, zq_utf8string& out, const zq_utf8string& locale);
  static bool convertDateFormat(const zq_utf8string& in, zq_utf8string& out, const zq_utf8string& locale);
  static bool getDefaultNumFormat(zq_utf8string& out, const zq_utf8string& locale);

 private:
  static const char16_t* const TOK_SEPARATOR;     // "~&"
  static const char16_t* const TOK_TAG;           // "_"
  static const char16_t* const TOK_NUMBERFORMAT;  // "NF"

  static bool splitLocale(const zq_utf8string& locale, zq_utf8string& language, zq_utf8string& secondLanguage,
                          zq_utf8string& country);
  // The conversion proper, of `io` in place.
  static bool convertNumFormat(zq_utf8string& io, const char* language, const char* secondLanguage,
                               const char* country);
  static bool convertDateFormat(zq_utf8string& io, const char* language, const char* secondLanguage,
                                const char* country);
  // `out` := the text between the open tag (keyword) at or after `position`
  // and the close tag; false when either is missing.
  static bool getStringInToken(const std::u16string& text, std::size_t position, const std::u16string& keyword,
                               std::u16string& out);
  // `out` := the text from `position` to the next separator; `position`
  // moves past it. False when no separator follows.
  static bool nextString(std::u16string& out, const std::u16string& text, std::size_t& position);
  // The position of `token` at or after `position`, or npos.
  static std::size_t findToken(const std::u16string& text, std::size_t position, const std::u16string& token);
};

class TESSARAN_API vskFormatHelper {
 public:
  vskFormatHelper();
  ~vskFormatHelper();
  vskFormatHelper(const vskFormatHelper&) = delete;
  vskFormatHelper& operator=(const vskFormatHelper&) = delete;

  void FormatNum(const double& value, zq_utf8string& out);
  void FormatDate(const CDateEx& date, zq_utf8string& out);
  void FormatDateTime(const CDateEx& date, zq_utf8string& out);

 private:
  std::unique_ptr<FmtLib::NumberFormat> number;
  std::unique_ptr<FmtLib::DateFormat> dateTime;
  std::unique_ptr<FmtLib::DateFormat> date;
  std::unique_ptr<FmtLib::DateFormat> time;
};

#endif  // TESSARAN_LINE32

#endif  // TESSARAN_VSK_FORMAT_CONVERTER_H
