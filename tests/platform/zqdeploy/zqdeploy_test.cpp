// Stored-field codecs and the block engine: both codecs round-trip any
// bytes, reject what they cannot read, and the engine reports partial blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zqdeploy/zqdeploy.h"

namespace {

using namespace Deploy;

// Decodes the whole text in 4-character blocks. decode_block returns how many of its 3 output
// bytes are real, so short inputs such as "a" come back at their own length.
std::string DecodeBase64(const std::string& text) {
  if (text.size() % 4 != 0) throw Codec::InvalidEncodedData();
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    unsigned char bytes[3];
    const std::size_t n = Codec::Base64::decode_block(text.data() + i, bytes);
    out.append(reinterpret_cast<char*>(bytes), n);
  }
  return out;
}

// decode_char carries a half-decoded byte in state and returns true only when a byte is complete,
// so characters come in pairs.
std::string DecodeLetVis(const std::string& text) {
  std::string out;
  unsigned char state = 0, byte = 0;
  for (const char c : text) {
    if (Codec::LetVis::decode_char(c, state, byte)) out += static_cast<char>(byte);
  }
  return out;
}

TEST(ZqDeployTest, CodecsRoundTripAnyBytes) {
  const std::vector<std::string> samples = {"", "a", "ab", "abc", "abcd", std::string("x\0y\xff\x80", 5),
                                            std::string(1000, '\0')};
  for (const auto& s : samples) {
    EXPECT_EQ(DecodeBase64(Codec::Base64::encode(s)), s) << s.size();
    EXPECT_EQ(DecodeLetVis(Codec::LetVis::encode(s)), s) << s.size();
  }
  EXPECT_EQ(Codec::Base64::encode("Man"), "TWFu");
  // One byte gives two characters, one for each half.
  EXPECT_EQ(Codec::LetVis::encode("\x4a"), "Ek");
}

TEST(ZqDeployTest, CodecsRejectWhatTheyCannotRead) {
  unsigned char out[3];
  EXPECT_THROW(Codec::Base64::decode_block("ab!d", out), Codec::InvalidEncodedData);
  EXPECT_THROW(Codec::Base64::decode_block("a=cd", out), Codec::InvalidEncodedData);
  // A fresh state refuses 'a' as a first character. After 'B' starts a pair, 'C' cannot finish it.
  unsigned char state = 0, byte = 0;
  EXPECT_THROW(Codec::LetVis::decode_char('a', state, byte), Codec::InvalidEncodedData);  // low half first
  state = 0;
  EXPECT_FALSE(Codec::LetVis::decode_char('B', state, byte));
  EXPECT_THROW(Codec::LetVis::decode_char('C', state, byte), Codec::InvalidEncodedData);  // two high halves
}

TEST(ZqDeployTest, EngineDecryptsWholeBlocksAndReportsAPartialOne) {
  Crypto::Factory factory;
  const auto engine = factory.make();
  // Asserted so the engine is never used when make returns null.
  ASSERT_NE(engine, nullptr);
  const std::size_t block = engine->blockSize();
  const std::string clear = "0123456789abcdefXYZ";  // two blocks and three bytes
  const std::string encrypted = Crypto::testing::Encrypt(clear);
  EXPECT_NE(encrypted.substr(0, block), clear.substr(0, block));
  // out is sized to the clear text. The partial last block throws, and done() reports the bytes
  // decrypted before it, which must already equal the clear text.
  std::string out(clear.size(), '\0');
  try {
    engine->decrypt(reinterpret_cast<const unsigned char*>(encrypted.data()),
                    reinterpret_cast<unsigned char*>(&out[0]), encrypted.size());
    FAIL() << "a partial block was accepted";
  } catch (const Crypto::InvalidDecryptBufferSize& e) {
    EXPECT_EQ(e.done(), 2 * block);
  }
  EXPECT_EQ(out.substr(0, 2 * block), clear.substr(0, 2 * block));
}

TEST(ZqDeployTest, FactoryModeFollowsTheConfiguration) {
  const uint32_t before = Crypto::configuration::Mode();
  Crypto::Factory factory;
  Crypto::configuration::SetMode(0x02000000u);
  factory.make();
  EXPECT_EQ(factory.mode, 0x02000000u);
  Crypto::configuration::SetMode(Crypto::MODE_BASE64);
  // mode is zeroed before the second make, which is expected to pick up MODE_BASE64 from the
  // configuration.
  factory.mode = 0;
  factory.make();
  EXPECT_EQ(factory.mode, Crypto::MODE_BASE64);
  // The configured mode is process-wide, so it is set back for later tests.
  Crypto::configuration::SetMode(before);
}

}  // namespace
