/*
 * Tests SIArray as a value type: resize fills new slots with default-constructed elements, copies
 * are independent of the original, and indexing past the end throws std::out_of_range.
 */
#include "quastelw/siarray.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "quastelw/swcharstring.h"

namespace {

namespace q = QUASTEL_NS;

q::SIArray<q::SWCharString> makeTitles() {
  q::SIArray<q::SWCharString> titles;
  titles.resize(3);
  titles[0] = q::SWCharString(u"a");
  titles[2] = q::SWCharString(u"c");
  return titles;
}

TEST(SIArray, ResizeGivesEmptyStringsAndTheArrayTravelsByValue) {
  const q::SIArray<q::SWCharString> titles = makeTitles();
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_EQ(titles[0], q::SWCharString(u"a"));
  EXPECT_TRUE(titles[1].isEmpty());
  EXPECT_EQ(titles[2], q::SWCharString(u"c"));

  q::SIArray<q::SWCharString> copy = titles;
  copy[0] = q::SWCharString(u"changed");
  // Changing the copy leaves the original alone, so a copy duplicates the elements rather than
  // sharing them.
  EXPECT_EQ(titles[0], q::SWCharString(u"a"));
  copy.resize(1);
  EXPECT_EQ(copy.size(), 1u);
  // After shrinking to size 1, add appends at index 1.
  copy.add(q::SWCharString(u"z"));
  EXPECT_EQ(copy[1], q::SWCharString(u"z"));
}

TEST(SIArray, AccessPastTheEndThrows) {
  q::SIArray<int> numbers(2);
  EXPECT_THROW(numbers[2], std::out_of_range);
  const q::SIArray<int> empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_THROW(empty[0], std::out_of_range);
}

}  // namespace
