/*
 * Tests the field readers for tab-separated text. ExtractString and ExtractChar each read one
 * field and return a pointer to the byte that ended it: a tab, a line feed or the terminating NUL.
 * The caller must step over the separator itself. allFields shows the usual loop, and the
 * six-field descriptor reads fields in order. A null input is read as an empty field ending on
 * NUL.
 */
#include "lqtools/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// Walks a text field by field the way the id list of the scheduler is read.
std::vector<std::string> allFields(const char* text) {
  std::vector<std::string> fields;
  const unsigned char* at = bytes(text);
  for (;;) {
    zq_utf8string field;
    at = ExtractString(at, field);
    fields.push_back(field.str());
    // Checking for NUL before stepping over the separator keeps the walk inside the string; a
    // trailing tab or line feed therefore yields one more, empty, field.
    if (*at == '\0') break;
    ++at;
  }
  return fields;
}

TEST(LQToolsFields, ExtractStringStopsAtSeparatorLineFeedAndEnd) {
  EXPECT_EQ(allFields("12\t15"), (std::vector<std::string>{"12", "15"}));
  EXPECT_EQ(allFields("12\t15\n"), (std::vector<std::string>{"12", "15", ""}));
  EXPECT_EQ(allFields("a\t\tb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(allFields(""), (std::vector<std::string>{""}));
  // Blanks, semicolons and commas are ordinary bytes; only tab and line feed end a field.
  EXPECT_EQ(allFields("with blank;and,others"), (std::vector<std::string>{"with blank;and,others"}));
}

TEST(LQToolsFields, ReaderReportsWhatEndedTheField) {
  zq_utf8string field;
  const char* text = "abc\tdef\nghi";
  const unsigned char* at = ExtractString(bytes(text), field);
  EXPECT_EQ(field, "abc");
  EXPECT_EQ(*at, '\t');
  at = ExtractString(at + 1, field);
  EXPECT_EQ(field, "def");
  EXPECT_EQ(*at, '\n');
  at = ExtractString(at + 1, field);
  EXPECT_EQ(field, "ghi");
  EXPECT_EQ(*at, '\0');
  // Called on the terminator, the reader returns the same pointer and an empty field, so a loop
  // cannot run past the end.
  EXPECT_EQ(ExtractString(at, field), at);  // never past the end
  EXPECT_EQ(field, "");
}

TEST(LQToolsFields, DescriptorOfSixFields) {
  const char* descriptor = "C\tcorp\tovd\t4711\tSales report\ttoken";
  const unsigned char* at = bytes(descriptor);
  char repoType = 0;
  zq_utf8string repoName, docExt, docId, docName, storageToken;
  // Each +1 steps over the tab the reader stopped on; the last read has none because it must end
  // on the NUL.
  at = ExtractChar(at, repoType) + 1;
  at = ExtractString(at, repoName) + 1;
  at = ExtractString(at, docExt) + 1;
  at = ExtractString(at, docId) + 1;
  at = ExtractString(at, docName) + 1;
  at = ExtractString(at, storageToken);
  EXPECT_EQ(repoType, 'C');
  EXPECT_EQ(repoName, "corp");
  EXPECT_EQ(docExt, "ovd");
  EXPECT_EQ(docId, "4711");
  EXPECT_EQ(docName, "Sales report");
  EXPECT_EQ(storageToken, "token");
  EXPECT_EQ(*at, '\0');
}

TEST(LQToolsFields, ExtractCharTakesTheFirstByteAndKeepsToFieldBounds) {
  char c = 'x';
  const char* longField = "CORP\tnext";
  const unsigned char* at = ExtractChar(bytes(longField), c);
  EXPECT_EQ(c, 'C');
  EXPECT_EQ(*at, '\t');
  const char* emptyField = "\tnext";
  at = ExtractChar(bytes(emptyField), c);
  EXPECT_EQ(c, '\0');
  // An empty field yields NUL and leaves the pointer on its tab, unmoved.
  EXPECT_EQ(at, bytes(emptyField));
  at = ExtractChar(nullptr, c);
  EXPECT_EQ(c, '\0');
  EXPECT_EQ(*at, '\0');
  zq_utf8string field = "stale";
  EXPECT_EQ(*ExtractString(nullptr, field), '\0');
  EXPECT_EQ(field, "");
}

}  // namespace
