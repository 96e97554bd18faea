/*
 * Checks the tools message catalogue: get_msg_locale fills a text for a catalogue name, a locale
 * and a message number, and returns false if either is missing. Every number in the used-message
 * table must exist in English and in French, the two must differ, and both must contain %1 exactly
 * when the caller fills an insert. Locale matching goes by the language at the front of the
 * locale, in any letter case and followed by any of _ - . @; other locales and the empty locale
 * fall back to English. PXFormatMessage replaces every %1, and CreateStringError puts a prefix
 * before a message.
 */
#include "lqtools/catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every message the library asks for, and whether its caller fills an insert.
struct UsedMessage {
  int number;
  bool hasInsert;
};

// Only 105, 106, 108, 112, 127 and 135 carry an insert.
const UsedMessage kUsedMessages[] = {
    {64, false},  {72, false},  {73, false},  {103, false}, {104, false}, {105, true},  {106, true},
    {107, false}, {108, true},  {109, false}, {110, false}, {111, false}, {112, true},  {114, false},
    {115, false}, {116, false}, {117, false}, {121, false}, {122, false}, {123, false}, {124, false},
    {125, false}, {126, false}, {127, true},  {128, false}, {129, false}, {130, false}, {131, false},
    {133, false}, {134, false}, {135, true},  {138, false}, {141, false}, {148, false},
};

TEST(LQToolsCatalogue, EveryUsedMessageExistsInEnglishAndFrenchWithItsInsert) {
  for (const UsedMessage& m : kUsedMessages) {
    zq_utf8string english;
    zq_utf8string french;
    ASSERT_TRUE(get_msg_locale("toolsmsg", "en_US", m.number, english)) << m.number;
    ASSERT_TRUE(get_msg_locale("toolsmsg", "fr_FR", m.number, french)) << m.number;
    EXPECT_FALSE(english.empty()) << m.number;
    // French must differ from English, so a message left in English in the French catalogue fails.
    EXPECT_NE(english, french) << m.number;
    EXPECT_EQ(english.find("%1") != zq_utf8string::npos, m.hasInsert) << m.number << ": " << english;
    EXPECT_EQ(french.find("%1") != zq_utf8string::npos, m.hasInsert) << m.number << ": " << french;
  }
}

TEST(LQToolsCatalogue, LocaleChoosesTheLanguageAndFallsBackToEnglish) {
  zq_utf8string english;
  // The reference texts come from bare language codes.
  ASSERT_TRUE(get_msg_locale("toolsmsg", "en", 141, english));
  zq_utf8string french;
  ASSERT_TRUE(get_msg_locale("toolsmsg", "fr", 141, french));

  struct Case {
    const char* locale;
    // Held by reference to the two strings above, which outlive the loop.
    const zq_utf8string& expected;
  };
  const Case cases[] = {
      {"", english},     {"en_US", english}, {"en_GB", english}, {"de_DE", english},      {"xx", english},
      {"fr_FR", french}, {"fr-CA", french},  {"FR_be", french},  {"fr_FR.UTF-8", french}, {"fr@euro", french},
  };
  for (const Case& c : cases) {
    zq_utf8string text;
    EXPECT_TRUE(get_msg_locale("toolsmsg", c.locale, 141, text)) << c.locale;
    EXPECT_EQ(text, c.expected) << c.locale;
  }
}

TEST(LQToolsCatalogue, MissingMessageOrCatalogueGivesFalseAndEmptyText) {
  // Preset so the test can see that a miss clears the output rather than leaving old text in it.
  zq_utf8string text = "stale";
  EXPECT_FALSE(get_msg_locale("toolsmsg", "en_US", 99999, text));
  EXPECT_TRUE(text.empty());
  text = "stale";
  // An unknown catalogue name behaves the same as an unknown message number.
  EXPECT_FALSE(get_msg_locale("othermsg", "en_US", 141, text));
  EXPECT_TRUE(text.empty());
}

TEST(LQToolsCatalogue, FormatFillsEveryInsertOnce) {
  zq_utf8string text;
  ASSERT_TRUE(get_msg_locale("toolsmsg", "", 135, text));
  // Message 135 holds one %1, which the argument replaces.
  PXFormatMessage(text, "4711");
  EXPECT_EQ(text, "The document with id 4711 could not be found.");

  zq_utf8string twice = "%1 and %1";
  PXFormatMessage(twice, "%1x");  // an insert in the argument stays as it is
  EXPECT_EQ(twice, "%1x and %1x");

  zq_utf8string none = "no insert";
  PXFormatMessage(none, "ignored");
  EXPECT_EQ(none, "no insert");

  zq_utf8string emptyArgument = "Could not generate SQL from the query. %1";
  PXFormatMessage(emptyArgument, "");
  // An empty argument removes the insert and leaves the space in front of it.
  EXPECT_EQ(emptyArgument, "Could not generate SQL from the query. ");
}

TEST(LQToolsCatalogue, CreateStringErrorPutsThePrefixBeforeTheMessage) {
  zq_utf8string err = "old";
  // The old content of err is replaced, not appended to, and an empty prefix leaves the message
  // alone.
  CreateStringError("", "Logon failed.", err);
  EXPECT_EQ(err, "Logon failed.");
  CreateStringError("CheckUser: ", "Logon failed.", err);
  EXPECT_EQ(err, "CheckUser: Logon failed.");
}

}  // namespace
