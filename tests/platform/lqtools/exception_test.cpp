/*
 * Compiled only under its build macro, it checks that ToolsException keeps its code, throw site
 * and text. It also checks that what() reads as code at source:line, with ": text" appended only
 * when the text is not empty, and is reachable through std::exception.
 */
#include "lqtools/exception.h"

#include <gtest/gtest.h>

#ifdef TESSARAN_LINE32

#include <string>

namespace {

TEST(LQToolsException, CarriesCodeThrowSiteAndText) {
  try {
    throw ToolsException(147, SAExceptionThrowSiteInfo("vsk_format_converter", 529), "");
  } catch (const ToolsException& e) {
    EXPECT_EQ(e.GetCode(), 147);
    EXPECT_EQ(e.GetThrowSite().GetSource(), "vsk_format_converter");
    EXPECT_EQ(e.GetThrowSite().GetLine(), 529);
    EXPECT_EQ(e.GetText(), "");
    EXPECT_STREQ(e.what(), "ToolsException 147 at vsk_format_converter:529");
  }
  const ToolsException withText(136, SAExceptionThrowSiteInfo("rjproxy", 977), "no session");
  EXPECT_STREQ(withText.what(), "ToolsException 136 at rjproxy:977: no session");
  const std::exception& base = withText;
  EXPECT_NE(std::string(base.what()).find("136"), std::string::npos);
}

}  // namespace

#endif  // TESSARAN_LINE32
