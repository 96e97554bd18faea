// The block engine and the factory that makes it.
#ifndef ZQDEPLOY_CRYPTO_H
#define ZQDEPLOY_CRYPTO_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace Deploy {
namespace Crypto {

constexpr uint32_t MODE_BASE64 = 0x01000000u;

class InvalidDecryptBufferSize : public std::runtime_error {
 public:
  explicit InvalidDecryptBufferSize(std::size_t done)
      : std::runtime_error("Deploy::Crypto::InvalidDecryptBufferSize"), done_(done) {}
  std::size_t done() const noexcept { return done_; }

 private:
  std::size_t done_;
};

class Engine_Base {
 public:
  virtual ~Engine_Base() = default;
  virtual std::size_t blockSize() const = 0;
  // Decrypts the whole blocks of `in` into `out` (same length); when `n` is
  // not a whole number of blocks, the whole blocks are done and
  // InvalidDecryptBufferSize(bytes done) is thrown.
  virtual void decrypt(const unsigned char* in, unsigned char* out, std::size_t n) const = 0;
};

struct Factory {
  uint32_t mode = 0;
  // A new engine for the caller; sets `mode` from the configuration.
  std::unique_ptr<Engine_Base> make();
};

namespace configuration {
// The mode word make() gives (MODE_BASE64 until set). Process-wide.
void SetMode(uint32_t mode);
uint32_t Mode();
}  // namespace configuration

namespace testing {
// The engine's other direction; `bytes` must be a whole number of blocks.
std::string Encrypt(const std::string& bytes);
// NUL-padded to whole blocks, encrypted, and encoded for `mode`: a stored
// field as the platform writes it.
std::string EncodeField(const std::string& clear, uint32_t mode);
// Encrypted and encoded without padding (lengths that are not whole blocks).
std::string EncodeRaw(const std::string& bytes, uint32_t mode);
}  // namespace testing

}  // namespace Crypto
}  // namespace Deploy

#endif  // ZQDEPLOY_CRYPTO_H
