/*
 * Tests SScrambler password sealing. EncryptPasswordDB turns a UTF-16 secret into text made of the
 * prefix enc1: and a base64 body holding a nonce, the ciphertext and an authentication tag, and
 * DecryptPasswordDB reverses this. The key comes from SetKeyHex when one is set, and otherwise
 * from the TESSARAN_SECRET_KEY variable or the file named by TESSARAN_SECRET_KEY_FILE. With no
 * usable key both calls fail, and every failing call must leave its output argument untouched. The
 * fixture saves and clears both variables and the programmatic key before each test and restores
 * them afterwards, because all three are process-wide.
 */
#include "quastelw/scrambler.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "quastelw/file.h"

namespace {

namespace q = QUASTEL_NS;
using q::SScrambler;
using q::SWCharString;

// Both keys are 64 hex digits, the length SetKeyHex accepts; 62 or 65 digits are refused below.
constexpr char kKey[] = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
constexpr char kOtherKey[] = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

// Each test starts with no key at all and leaves the environment as it was.
class ScramblerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    save("TESSARAN_SECRET_KEY", savedKey);
    save("TESSARAN_SECRET_KEY_FILE", savedKeyFile);
    unsetenv("TESSARAN_SECRET_KEY");
    unsetenv("TESSARAN_SECRET_KEY_FILE");
    // A null argument clears any programmatic key, so key lookup falls through to the now-unset
    // environment.
    SScrambler::SetKeyHex(nullptr);
  }
  void TearDown() override {
    SScrambler::SetKeyHex(nullptr);
    restore("TESSARAN_SECRET_KEY", savedKey);
    restore("TESSARAN_SECRET_KEY_FILE", savedKeyFile);
    if (!keyFile.empty()) {
      std::error_code ignored;
      std::filesystem::remove(keyFile, ignored);
    }
  }

  static void save(const char* name, std::optional<std::string>& slot) {
    // An unset variable leaves the slot empty, and restore turns an empty slot into unsetenv.
    if (const char* value = std::getenv(name)) slot = value;
  }
  static void restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      setenv(name, slot->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  SWCharString encrypt(const SWCharString& secret) {
    SWCharString sealed;
    // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions returning void; on
    // failure the empty string is returned.
    EXPECT_TRUE(SScrambler::EncryptPasswordDB(secret, sealed));
    return sealed;
  }

  std::optional<std::string> savedKey, savedKeyFile;
  std::string keyFile;
};

TEST_F(ScramblerTest, RoundTripsAndUsesAFreshNonceEachTime) {
  ASSERT_TRUE(SScrambler::SetKeyHex(kKey));
  const SWCharString secrets[] = {SWCharString(u""), SWCharString(u"p@ss w\u00f6rd"),
                                  SWCharString(u"\U0001F511 key"), SWCharString(std::u16string(3000, u'x'))};
  for (const SWCharString& secret : secrets) {
    const SWCharString sealed = encrypt(secret);
    EXPECT_EQ(sealed.substr(0, 5), SWCharString(u"enc1:"));
    // The plain secret must not appear in the sealed text; an empty secret is trivially found at
    // position 0.
    EXPECT_EQ(sealed.find(secret), secret.isEmpty() ? 0 : SWCharString::npos);
    SWCharString opened;
    ASSERT_TRUE(SScrambler::DecryptPasswordDB(sealed, opened));
    EXPECT_EQ(opened, secret);
    // A second encryption of the same secret gives different text, which shows that each call uses
    // a fresh nonce.
    EXPECT_NE(encrypt(secret), sealed);
  }
}

TEST_F(ScramblerTest, WithoutAKeyNothingIsEncryptedOrDecrypted) {
  ASSERT_TRUE(SScrambler::SetKeyHex(kKey));
  const SWCharString sealed = encrypt(SWCharString(u"secret"));
  SScrambler::SetKeyHex(nullptr);

  SWCharString out(u"untouched");
  EXPECT_FALSE(SScrambler::DecryptPasswordDB(sealed, out));
  EXPECT_FALSE(SScrambler::EncryptPasswordDB(SWCharString(u"secret"), out));
  EXPECT_EQ(out, SWCharString(u"untouched"));
}

TEST_F(ScramblerTest, WrongKeyFails) {
  ASSERT_TRUE(SScrambler::SetKeyHex(kKey));
  const SWCharString sealed = encrypt(SWCharString(u"secret"));
  ASSERT_TRUE(SScrambler::SetKeyHex(kOtherKey));
  SWCharString out(u"untouched");
  EXPECT_FALSE(SScrambler::DecryptPasswordDB(sealed, out));
  EXPECT_EQ(out, SWCharString(u"untouched"));
}

TEST_F(ScramblerTest, AlteredOrMalformedTextFails) {
  ASSERT_TRUE(SScrambler::SetKeyHex(kKey));
  const SWCharString sealed = encrypt(SWCharString(u"secret"));
  std::u16string flipped = sealed.str();
  flipped[10] = flipped[10] == u'A' ? u'B' : u'A';  // a nonce or ciphertext bit
  std::u16string flippedTag = sealed.str();
  // With '==' padding, the first character of the last quad belongs to the final data bytes, where
  // the tag lies.
  flippedTag[flippedTag.size() - 4] = flippedTag[flippedTag.size() - 4] == u'A' ? u'B' : u'A';
  // The last data character also carries unused bits; a text that sets them
  // decodes to the same bytes but is not the stored text either.
  std::u16string unusedBits = sealed.str();
  // Two '=' mean the last quad carries one byte: 8 bits spread over two 6-bit characters, which
  // leaves the second character's low 4 bits unused. The encoder sets those bits to zero, so that
  // character is A, Q, g or w, and the next code (B, R, h or x) is the same value plus one.
  ASSERT_EQ(unusedBits.substr(unusedBits.size() - 2), u"==");
  unusedBits[unusedBits.size() - 3] = static_cast<char16_t>(unusedBits[unusedBits.size() - 3] + 1);

  // Tampering must be caught by the tag, and the other entries by strict parsing of the
  // case-sensitive prefix, whole quads, padding only at the end, the base64 alphabet and a minimum
  // length of nonce plus tag.
  const SWCharString bad[] = {
      SWCharString(flipped),
      SWCharString(flippedTag),
      SWCharString(unusedBits),
      sealed.substr(5),                           // prefix missing
      SWCharString(u"ENC1:") + sealed.substr(5),  // prefix in the wrong case
      sealed.substr(0, sealed.length() - 4),      // a quad short
      sealed + u"====",                           // padding in the middle of the text
      SWCharString(u"enc1:") + sealed.substr(5, 8) + u" " + sealed.substr(13),  // blank inside
      SWCharString(u"enc1:AAAA"),                                               // shorter than nonce and tag
      SWCharString(u"enc1:"),
      SWCharString(u"plain text password"),
  };
  for (const SWCharString& text : bad) {
    SCOPED_TRACE(text.toUTF8String().str());
    SWCharString out(u"untouched");
    EXPECT_FALSE(SScrambler::DecryptPasswordDB(text, out));
    EXPECT_EQ(out, SWCharString(u"untouched"));
  }
}

TEST_F(ScramblerTest, SecretWithAnUnpairedSurrogateIsRefused) {
  ASSERT_TRUE(SScrambler::SetKeyHex(kKey));
  // 0xD800 is a high surrogate with nothing after it, so it has no UTF-8 form, and encryption
  // refuses it instead of sealing a changed secret.
  const char16_t lone[] = {u'a', 0xD800};
  SWCharString out(u"untouched");
  EXPECT_FALSE(SScrambler::EncryptPasswordDB(SWCharString(lone, 2), out));
  EXPECT_EQ(out, SWCharString(u"untouched"));
}

TEST_F(ScramblerTest, KeyFromTheEnvironment) {
  setenv("TESSARAN_SECRET_KEY", kKey, 1);
  // No key is set programmatically, so this call reads the key from the environment.
  const SWCharString sealed = encrypt(SWCharString(u"secret"));
  SWCharString out;
  ASSERT_TRUE(SScrambler::DecryptPasswordDB(sealed, out));
  EXPECT_EQ(out, SWCharString(u"secret"));

  // The programmatic key takes precedence over the environment.
  ASSERT_TRUE(SScrambler::SetKeyHex(kOtherKey));
  EXPECT_FALSE(SScrambler::DecryptPasswordDB(sealed, out));
  SScrambler::SetKeyHex(nullptr);

  // A malformed setting fails; it does not fall back to anything.
  setenv("TESSARAN_SECRET_KEY", "0011", 1);
  // Four hex digits are too short for a key, so decryption fails even though a valid value in the
  // same variable sealed the text.
  EXPECT_FALSE(SScrambler::DecryptPasswordDB(sealed, out));
}

TEST_F(ScramblerTest, KeyFromAFile) {
  ASSERT_TRUE(SScrambler::SetKeyHex(kKey));
  const SWCharString sealed = encrypt(SWCharString(u"secret"));
  SScrambler::SetKeyHex(nullptr);

  std::string pattern = q::SFileSys::tempDirectory().toUTF8String().str() + "/quastelw-key-XXXXXX";
  // mkstemp fills in the XXXXXX in place and creates the file. Storing the name in keyFile lets
  // TearDown remove it even if an assertion stops the test.
  const int fd = mkstemp(&pattern[0]);
  ASSERT_GE(fd, 0);
  close(fd);
  keyFile = pattern;
  const SWCharString path = SWCharString::fromUTF8String(keyFile);
  // Leading blanks and a trailing newline are tolerated, as the successful decryption shows.
  ASSERT_TRUE(q::SFile::writeAll(path, std::string("  ") + kKey + "\n"));
  setenv("TESSARAN_SECRET_KEY_FILE", keyFile.c_str(), 1);

  SWCharString out;
  ASSERT_TRUE(SScrambler::DecryptPasswordDB(sealed, out));
  EXPECT_EQ(out, SWCharString(u"secret"));

  ASSERT_TRUE(q::SFile::writeAll(path, std::string(kKey).substr(2)));  // 62 digits
  EXPECT_FALSE(SScrambler::DecryptPasswordDB(sealed, out));
  // A path that does not exist gives no key either.
  setenv("TESSARAN_SECRET_KEY_FILE", (keyFile + ".missing").c_str(), 1);
  EXPECT_FALSE(SScrambler::DecryptPasswordDB(sealed, out));
}

// A key file must be a small regular file: a FIFO nobody writes to, an
// endless device or an oversized file leaves no key, at once.
TEST_F(ScramblerTest, KeyFilesThatAreNotSmallRegularFilesGiveNoKey) {
  const std::string dir = q::SFileSys::tempDirectory().toUTF8String().str();
  const std::string fifo = dir + "/quastelw-key-fifo-" + std::to_string(getpid());
  // A FIFO with no writer would block an ordinary open-and-read; the test expects the call to fail
  // at once.
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  keyFile = dir + "/quastelw-key-big-" + std::to_string(getpid());
  // The 64 key digits followed by 8192 blanks would parse once trimmed, so only a size limit
  // refuses this file.
  ASSERT_TRUE(q::SFile::writeAll(SWCharString::fromUTF8String(keyFile), kKey + std::string(8192, ' ')));
  // /dev/zero is a character device that never reaches end of file.
  for (const std::string& path : {fifo, std::string("/dev/zero"), keyFile}) {
    setenv("TESSARAN_SECRET_KEY_FILE", path.c_str(), 1);
    SWCharString out;
    EXPECT_FALSE(SScrambler::EncryptPasswordDB(SWCharString(u"x"), out)) << path;
  }
  unlink(fifo.c_str());
}

TEST_F(ScramblerTest, SetKeyHexRejectsMalformedKeys) {
  const std::string tooLong = std::string(kKey) + "0";
  const std::string notHex = std::string(kKey).substr(1) + "g";
  // The inputs are empty, 62 digits, 65 digits, and 64 characters ending in 'g'. None of the
  // refusals may install a key, which the encryption after the loop checks.
  for (const std::string& text : {std::string(""), std::string(kKey).substr(2), tooLong, notHex}) {
    EXPECT_FALSE(SScrambler::SetKeyHex(text.c_str()));
  }
  SWCharString out;
  EXPECT_FALSE(SScrambler::EncryptPasswordDB(SWCharString(u"x"), out));  // still no key
}

}  // namespace
