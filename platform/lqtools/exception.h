// ToolsException (32-bit line): the exception that the 32-bit line's context
// and format helpers throw.
//
// It carries a numeric code, the site that threw it (source name and line, as
// SAExceptionThrowSiteInfo) and a text, which may be empty:
//
//   throw ToolsException(147, SAExceptionThrowSiteInfo("vsk_format_converter", 529), "");
//
// what() describes all three, for logs and test failures.
#ifndef LQTOOLS_EXCEPTION_H
#define LQTOOLS_EXCEPTION_H

#include "tessaran/line.h"  // fixes TESSARAN_LINE32 for every includer

#ifdef TESSARAN_LINE32

#include <exception>
#include <string>

#include "talvoc/zq_utf8string.h"

class SAExceptionThrowSiteInfo {
 public:
  SAExceptionThrowSiteInfo(const char* source, int line) : source_(source ? source : ""), line_(line) {}
  const std::string& GetSource() const noexcept { return source_; }
  int GetLine() const noexcept { return line_; }

 private:
  std::string source_;
  int line_;
};

class ToolsException : public std::exception {
 public:
  ToolsException(int code, const SAExceptionThrowSiteInfo& site, const zq_utf8string& text);

  int GetCode() const noexcept { return code_; }
  const SAExceptionThrowSiteInfo& GetThrowSite() const noexcept { return site_; }
  const zq_utf8string& GetText() const noexcept { return text_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  int code_;
  SAExceptionThrowSiteInfo site_;
  zq_utf8string text_;
  std::string description_;  // "ToolsException 147 at vsk_format_converter:529: text"
};

#endif  // TESSARAN_LINE32

#endif  // LQTOOLS_EXCEPTION_H
