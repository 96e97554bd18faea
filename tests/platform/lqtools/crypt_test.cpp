/*
 * Exercises decrypt on text sealed by the scrambler. SetUp clears both key environment variables
 * and the scrambler's key, so only the key a case sets applies; TearDown clears the key again. The
 * encrypted helper seals under whatever key is current, so a key must be set before it is called.
 * On success decrypt replaces the text in place. On failure it must leave the text as it was and
 * write one log record that shows neither the password nor the prefix.
 */
#include "lqtools/crypt.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "lqtools/log.h"
#include "quastelw/scrambler.h"

namespace {

using QUASTEL_NS::SScrambler;
using QUASTEL_NS::SWCharString;

constexpr char kKey[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
constexpr char kOtherKey[] = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

// Each test starts from "no key anywhere" and leaves it so.
class LQToolsDecryptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing the variables matters because decrypt can take its key from the environment, as
    // KeyFromTheEnvironmentSetting shows.
    unsetenv("TESSARAN_SECRET_KEY");
    unsetenv("TESSARAN_SECRET_KEY_FILE");
    SScrambler::SetKeyHex(nullptr);
  }
  void TearDown() override { SScrambler::SetKeyHex(nullptr); }

  // The host's encrypted form of `password` under the current key.
  static zq_utf8string encrypted(const char* password) {
    SWCharString clear;
    clear.fromUTF8(password);
    SWCharString sealed;
    EXPECT_TRUE(SScrambler::EncryptPasswordDB(clear, sealed));
    return sealed.toUTF8String();
  }
};

TEST_F(LQToolsDecryptTest, RoundTripWithTheKeySet) {
  ASSERT_TRUE(SScrambler::SetKeyHex(kKey));
  for (const char* password : {"s3cret", "p\xC3\xA4ss w\xC3\xB6rd \xE2\x82\xAC", ""}) {
    zq_utf8string text = encrypted(password);
    // The sealed text must differ from the clear one, even for the empty password, so a decrypt
    // that did nothing could not pass.
    ASSERT_NE(text, password);
    EXPECT_TRUE(decrypt(text)) << password;
    EXPECT_EQ(text, password);
  }
}

TEST_F(LQToolsDecryptTest, KeyFromTheEnvironmentSetting) {
  ASSERT_TRUE(SScrambler::SetKeyHex(kKey));
  zq_utf8string text = encrypted("from-env");
  SScrambler::SetKeyHex(nullptr);
  setenv("TESSARAN_SECRET_KEY", kKey, 1);
  EXPECT_TRUE(decrypt(text));
  EXPECT_EQ(text, "from-env");
  unsetenv("TESSARAN_SECRET_KEY");
}

TEST_F(LQToolsDecryptTest, FailuresLeaveTheTextAndSayNothingOfIt) {
  ASSERT_TRUE(SScrambler::SetKeyHex(kKey));
  const zq_utf8string sealed = encrypted("s3cret");
  zq_utf8string altered = sealed;
  // Swapping one character near the end between A and B alters the sealed text but keeps its
  // length.
  altered[altered.length() - 3] = altered[altered.length() - 3] == 'A' ? 'B' : 'A';

  SScrambler::SetKeyHex(nullptr);
  // noKey and wrongKey are the same sealed text; the cases differ only in the key set before each
  // decrypt.
  const zq_utf8string noKey = sealed;
  ASSERT_TRUE(SScrambler::SetKeyHex(kOtherKey));
  const zq_utf8string wrongKey = sealed;

  struct Case {
    const char* what;
    zq_utf8string text;
    const char* key;  // null: no key at all
  };
  const std::vector<Case> cases = {
      {"no key", noKey, nullptr}, {"wrong key", wrongKey, kOtherKey},
      {"altered", altered, kKey}, {"clear text", "s3cret", kKey},
      {"empty", "", kKey},        {"prefix only", "enc1:", kKey},
  };
  lqtools::test::LogCapture capture;
  for (const Case& c : cases) {
    SScrambler::SetKeyHex(c.key);
    zq_utf8string text = c.text;
    EXPECT_FALSE(decrypt(text)) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
  const std::vector<lqtools::LogRecord> records = capture.records();
  // Exactly one record per failing case, so a failure must neither stay silent nor log twice.
  EXPECT_EQ(records.size(), cases.size());
  for (const lqtools::LogRecord& r : records) {
    EXPECT_EQ(r.caption, "decrypt");
    EXPECT_EQ(r.text.find("s3cret"), std::string::npos);
    EXPECT_EQ(r.text.find("enc1:"), std::string::npos);
  }
}

}  // namespace
