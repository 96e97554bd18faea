/*
 * Tests SResString lookup by numeric id and its positional formatting, where the optional second
 * constructor argument chooses the marker character for placeholders.
 */
#include "quastelw/resstring.h"

#include <gtest/gtest.h>

namespace {

namespace q = QUASTEL_NS;

TEST(SResString, KnownIdsGiveTheirTextUnknownOnesNothing) {
  const q::SResString reconnect(50213, '%');
  EXPECT_TRUE(reconnect.isFound());
  EXPECT_FALSE(reconnect.str().isEmpty());
  const q::SWCharString& asWide = reconnect;
  EXPECT_EQ(asWide, reconnect.str());

  // Id 1 has no resource, so isFound is false and the text is empty.
  const q::SResString unknown(1);
  EXPECT_FALSE(unknown.isFound());
  EXPECT_TRUE(unknown.str().isEmpty());
}

TEST(SResString, FormatFillsPlaceholdersWrittenWithTheMarker) {
  EXPECT_EQ(q::SResString(50214, '%').format({q::SWCharString(u"alpha")}),
            q::SWCharString(u"The server alpha could not be reached."));
  // With '$' the stored text shows $1, so placeholders are written with the chosen marker and
  // numbered from 1.
  EXPECT_EQ(q::SResString(50214, '$').str(), q::SWCharString(u"The server $1 could not be reached."));
  EXPECT_EQ(q::SResString(50214, '$').format({q::SWCharString(u"b")}),
            q::SWCharString(u"The server b could not be reached."));
  // A placeholder without an argument is kept as it stands.
  EXPECT_EQ(q::SResString(50214).format({}), q::SResString(50214).str());
}

}  // namespace
