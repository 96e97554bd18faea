/*
 * Provides the engine that reverses a block-wise XOR scramble, the process-wide mode the factory
 * reads, and test helpers that build encoded fields. Every byte is XORed with a pad derived from
 * its block index and its position in the block, so applying the same XOR again undoes it.
 * EncodeField pads a field with NULs to whole blocks, scrambles it, then encodes it as Base64 or
 * LetVis. XorEngine::decrypt takes only whole blocks.
 */
#include "zqdeploy/crypto.h"

#include <atomic>

#include "zqdeploy/codecs.h"

namespace Deploy {
namespace Crypto {
namespace {

constexpr std::size_t kBlock = 8;
// The test transform's key: a reversible scramble, not a cipher.
constexpr unsigned char kKey[kBlock] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x6B, 0xF4, 0x08};

// Read by Factory::make; a SetMode call affects only the factories that make an engine afterwards.
std::atomic<uint32_t> g_mode{MODE_BASE64};

// Example: byte 10 is in block 1 at position 2, so it uses key index (2 + 1) % 8 = 3, XORed with
// 1*31 + 2*7 = 45 (truncated to a byte for larger blocks).
unsigned char Pad(std::size_t block, std::size_t j) {
  return static_cast<unsigned char>(kKey[(j + block) % kBlock] ^ (block * 31 + j * 7));
}

class XorEngine : public Engine_Base {
 public:
  std::size_t blockSize() const override { return kBlock; }
  // n = 0 writes nothing and does not throw. With a partial block, the whole blocks are written
  // first and then InvalidDecryptBufferSize(whole) is thrown.
  void decrypt(const unsigned char* in, unsigned char* out, std::size_t n) const override {
    const std::size_t whole = n - n % kBlock;
    for (std::size_t i = 0; i < whole; ++i) out[i] = in[i] ^ Pad(i / kBlock, i % kBlock);
    if (whole != n) throw InvalidDecryptBufferSize(whole);
  }
};

}  // namespace

// Stores the configured mode into the factory's `mode` before returning a new engine.
std::unique_ptr<Engine_Base> Factory::make() {
  mode = g_mode.load();
  return std::make_unique<XorEngine>();
}

namespace configuration {
void SetMode(uint32_t mode) { g_mode.store(mode); }
uint32_t Mode() { return g_mode.load(); }
}  // namespace configuration

namespace testing {

// The same XOR as decrypt, applied to every byte, a trailing partial block included.
std::string Encrypt(const std::string& bytes) {
  std::string out(bytes.size(), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ Pad(i / kBlock, i % kBlock));
  return out;
}

std::string EncodeRaw(const std::string& bytes, uint32_t mode) {
  const std::string encrypted = Encrypt(bytes);
  // Any mode other than MODE_BASE64 selects LetVis.
  return mode == MODE_BASE64 ? Codec::Base64::encode(encrypted) : Codec::LetVis::encode(encrypted);
}

std::string EncodeField(const std::string& clear, uint32_t mode) {
  std::string padded = clear;
  // Example: a 5-byte field gets 3 NULs and becomes 8 bytes, so decrypt accepts it.
  if (padded.size() % kBlock != 0) padded.append(kBlock - padded.size() % kBlock, '\0');
  return EncodeRaw(padded, mode);
}

}  // namespace testing
}  // namespace Crypto
}  // namespace Deploy
