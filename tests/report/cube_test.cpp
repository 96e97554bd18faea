/*
 * Checks the cube types. Each sCubeCell constructor sets kind, empty and value, and a copied
 * sCubeColumn keeps its fields. sCube's header and rows stay null until reset allocates them;
 * reset empties them, clear frees them back to null, and a move hands them over.
 */
#include "tessaran/cube.h"

#include <gtest/gtest.h>

#include <utility>

TEST(CubeTest, CellsSayWhatTheyHold) {
  const sCubeCell none;
  EXPECT_TRUE(none.empty);
  EXPECT_EQ(none.kind, sCubeCell::kText);
  EXPECT_EQ(none.number, 0.0);
  EXPECT_EQ(none.date, CDateEx());

  const sCubeCell text(zq_utf8string("Paris"));
  EXPECT_FALSE(text.empty);
  EXPECT_EQ(text.kind, sCubeCell::kText);
  EXPECT_EQ(text.text, "Paris");

  const sCubeCell number(-2.5);
  EXPECT_FALSE(number.empty);
  EXPECT_EQ(number.kind, sCubeCell::kNumber);
  EXPECT_EQ(number.number, -2.5);
  EXPECT_TRUE(number.text.empty());

  const sCubeColumn column("Revenue", true, sCubeColumn::kMeasureType);
  const sCubeColumn copy = column;
  EXPECT_EQ(copy.name, "Revenue");
  EXPECT_TRUE(copy.isMeasure);
  EXPECT_EQ(copy.type, 0);
  EXPECT_EQ(copy.reserved, 0);
}

TEST(CubeTest, ResetClearAndMove) {
  sCube cube;
  EXPECT_EQ(cube.header, nullptr);
  EXPECT_EQ(cube.rows, nullptr);
  cube.clear();  // nothing to free
  cube.reset();
  ASSERT_NE(cube.header, nullptr);
  ASSERT_NE(cube.rows, nullptr);
  cube.header->emplace_back("City", false, sCubeColumn::kDimensionType);
  // A text longer than the string's small buffer makes the move carry heap storage.
  cube.rows->emplace_back(1, sCubeCell(zq_utf8string("a text longer than the string's inner buffer")));

  sCube moved(std::move(cube));
  ASSERT_NE(moved.rows, nullptr);
  EXPECT_EQ(moved.rows->size(), 1u);

  // Reset on a filled cube leaves both containers present but empty.
  moved.reset();
  EXPECT_TRUE(moved.header->empty());
  EXPECT_TRUE(moved.rows->empty());
  moved.clear();
  EXPECT_EQ(moved.header, nullptr);
  EXPECT_EQ(moved.rows, nullptr);
}
