/*
 * Checks that values written with ZqRegistry are read by ZqRegistryReader with key paths and value
 * names matched regardless of case, and that removing a key hides it.
 */
#include <gtest/gtest.h>

#include <string>

#include "mevrin/mevrin.h"

namespace {

TEST(RegistryTest, ReadsValuesWithoutRegardToCase) {
  ZqRegistry::setValue("Software\\Tessaran\\Host", "InstallDir", "/opt/suite");
  const ZqRegistryReader reader("SOFTWARE\\tessaran\\host");
  EXPECT_TRUE(reader.keyExists());
  std::string value;
  EXPECT_TRUE(reader.readString("installdir", value));
  EXPECT_EQ(value, "/opt/suite");

  std::string untouched = "kept";
  // A failed read leaves the output unchanged, whether the value or the whole key is missing.
  EXPECT_FALSE(reader.readString("Missing", untouched));
  EXPECT_EQ(untouched, "kept");
  EXPECT_FALSE(ZqRegistryReader("Software\\Other").readString("InstallDir", untouched));
  EXPECT_EQ(untouched, "kept");

  ZqRegistry::removeKey("software\\tessaran\\host");
  // A reader made before the removal reports the key as gone afterwards.
  EXPECT_FALSE(reader.keyExists());
  EXPECT_FALSE(reader.readString("InstallDir", untouched));
}

}  // namespace
