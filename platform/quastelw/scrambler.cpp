#include "quastelw/scrambler.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "quastelw/file.h"
#include "settings/settings.h"
#include "talvoc/utf_codec.h"

namespace QUASTEL_NS {
namespace {

constexpr char16_t kPrefix[] = u"enc1:";
constexpr std::size_t kPrefixLength = 5;
constexpr unsigned char kAad[] = {'e', 'n', 'c', '1', ':'};
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// Far above any stored secret; keeps every length inside OpenSSL's int.
constexpr std::size_t kMaxSecretBytes = 1 << 20;

// A byte buffer that is wiped before its memory is given back. Its size is
// fixed at construction so no reallocation leaves an unwiped copy behind.
class SecretBytes {
 public:
  explicit SecretBytes(std::size_t size) : bytes_(size) {}
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() {
    if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  }
  unsigned char* data() noexcept { return bytes_.data(); }
  const unsigned char* data() const noexcept { return bytes_.data(); }
  std::size_t size() const noexcept { return bytes_.size(); }

 private:
  std::vector<unsigned char> bytes_;
};

// Wipes a wide plaintext the caller is about to drop.
void wipe(std::u16string& text) noexcept {
  if (!text.empty()) OPENSSL_cleanse(&text[0], text.size() * sizeof(char16_t));
}

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

int hexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly 2 * key.size() hex digits into `key`.
bool parseHexKey(const char* hex, std::size_t length, SecretBytes& key) noexcept {
  if (!hex || length != 2 * key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = hexDigit(hex[2 * i]);
    const int low = hexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    key.data()[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

struct KeyOverride {
  std::mutex mutex;
  std::optional<SecretBytes> key;
};

KeyOverride& keyOverride() {
  static KeyOverride slot;
  return slot;
}

namespace settings = tessaran::settings;

constexpr const char kKeyExpected[] = "64 hex digits (a 256-bit key)";

// The key in the file the setting names: 64 hex digits, white space around
// them allowed. Every buffer that held the file's bytes is wiped.
bool loadKeyFromFile(const std::string& fileName, SecretBytes& key) {
  std::string content;
  settings::ReadFile(settings::kSecretKeyFile, fileName, settings::kMaxKeyFileBytes, content, /*secret=*/true);
  const char* const whiteSpace = " \t\r\n";
  const std::size_t first = content.find_first_not_of(whiteSpace);
  const std::size_t last = content.find_last_not_of(whiteSpace);
  const bool parsed =
      first != std::string::npos && parseHexKey(content.data() + first, last - first + 1, key);
  settings::Wipe(content);
  if (!parsed) {
    throw settings::SettingError(settings::kSecretKeyFile,
                                 settings::MalformedMessage(settings::kSecretKeyFile, fileName,
                                                            std::string("a file holding ") + kKeyExpected));
  }
  return true;
}

bool loadKeyFromSettings(SecretBytes& key) {
  if (const char* hex = std::getenv(settings::kSecretKey); hex != nullptr && *hex != '\0') {
    if (parseHexKey(hex, std::strlen(hex), key)) return true;
    throw settings::SettingError(settings::kSecretKey,
                                 settings::MalformedMessage(settings::kSecretKey, "", kKeyExpected, /*secret=*/true));
  }
  if (const auto file = settings::Text(settings::kSecretKeyFile)) return loadKeyFromFile(*file, key);
  return false;
}

// The key currently in force, into `key`; false when there is none. A key
// setting that is malformed, or names a file that cannot be read, is reported
// (once per reason) and leaves no key: nothing is encrypted or decrypted.
bool loadKey(SecretBytes& key) {
  {
    KeyOverride& slot = keyOverride();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.key) {
      std::memcpy(key.data(), slot.key->data(), key.size());
      return true;
    }
  }
  try {
    return loadKeyFromSettings(key);
  } catch (const settings::SettingError& e) {
    settings::ReportOnce(e.what());
    return false;
  }
}

std::string encodeBase64(const std::vector<unsigned char>& bytes) {
  std::string ascii((bytes.size() + 2) / 3 * 4 + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&ascii[0]), bytes.data(),
                                      static_cast<int>(bytes.size()));
  ascii.resize(static_cast<std::size_t>(written));
  return ascii;
}

// Accepts only the canonical base64 text of some bytes: whole quads, no white
// space, padding only at the end, unused bits clear. So any change to the
// text changes the bytes, and the tag check sees it.
bool decodeBase64(const char16_t* text, std::size_t length, std::vector<unsigned char>& bytes) {
  if (length == 0 || length % 4 != 0 || length / 4 * 3 > kMaxSecretBytes) return false;
  std::string ascii(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] > 0x7F) return false;
    ascii[i] = static_cast<char>(text[i]);
  }
  bytes.assign(length / 4 * 3, 0);
  const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(ascii.data()),
                                      static_cast<int>(length));
  if (decoded < 0 || static_cast<std::size_t>(decoded) != bytes.size()) return false;
  const std::size_t padding = ascii[length - 1] != '=' ? 0 : ascii[length - 2] == '=' ? 2 : 1;
  bytes.resize(bytes.size() - padding);
  return encodeBase64(bytes) == ascii;
}

}  // namespace

bool SScrambler::SetKeyHex(const char* hex) {
  KeyOverride& slot = keyOverride();
  if (!hex) {
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.key.reset();
    return true;
  }
  SecretBytes parsed(kKeyBytes);
  if (!parseHexKey(hex, std::strlen(hex), parsed)) return false;
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.key.emplace(kKeyBytes);
  std::memcpy(slot.key->data(), parsed.data(), kKeyBytes);
  return true;
}

bool SScrambler::EncryptPasswordDB(const SWCharString& in, SWCharString& out) {
  const char16_t* wide = in.c_str();
  if (!zq_utf::isWellFormedUtf16(wide, in.length())) return false;
  SecretBytes plaintext(zq_utf::utf8Length(wide, in.length()));
  if (plaintext.size() > kMaxSecretBytes) return false;
  zq_utf::writeUtf8(wide, in.length(), reinterpret_cast<char*>(plaintext.data()));

  SecretBytes key(kKeyBytes);
  if (!loadKey(key)) return false;

  // nonce || ciphertext || tag; GCM ciphertext is as long as the plaintext.
  std::vector<unsigned char> sealed(kNonceBytes + plaintext.size() + kTagBytes);
  unsigned char* nonce = sealed.data();
  unsigned char* ciphertext = nonce + kNonceBytes;
  unsigned char* tag = ciphertext + plaintext.size();
  if (RAND_bytes(nonce, static_cast<int>(kNonceBytes)) != 1) return false;

  CipherContext ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &n, kAad, static_cast<int>(sizeof kAad)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), ciphertext, &n, plaintext.data(), static_cast<int>(plaintext.size())) !=
          1 ||
      EVP_EncryptFinal_ex(ctx.get(), ciphertext + n, &n) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) != 1) {
    return false;
  }
  const std::string text = encodeBase64(sealed);
  out = SWCharString(kPrefix) + SWCharString(std::u16string(text.begin(), text.end()));
  return true;
}

bool SScrambler::DecryptPasswordDB(const SWCharString& in, SWCharString& out) {
  if (in.length() < kPrefixLength || in.str().compare(0, kPrefixLength, kPrefix) != 0) return false;
  std::vector<unsigned char> sealed;
  if (!decodeBase64(in.c_str() + kPrefixLength, in.length() - kPrefixLength, sealed) ||
      sealed.size() < kNonceBytes + kTagBytes) {
    return false;
  }
  const std::size_t ciphertextBytes = sealed.size() - kNonceBytes - kTagBytes;
  unsigned char* nonce = sealed.data();
  unsigned char* ciphertext = nonce + kNonceBytes;
  unsigned char* tag = ciphertext + ciphertextBytes;

  SecretBytes key(kKeyBytes);
  if (!loadKey(key)) return false;

  SecretBytes plaintext(ciphertextBytes);
  CipherContext ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &n, kAad, static_cast<int>(sizeof kAad)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), plaintext.data(), &n, ciphertext, static_cast<int>(ciphertextBytes)) !=
          1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), plaintext.data() + n, &n) != 1) {
    return false;  // wrong key or altered text: the tag does not verify
  }

  std::u16string decoded;
  if (!zq_utf::decodeUtf8(reinterpret_cast<const char*>(plaintext.data()), plaintext.size(), decoded)) {
    wipe(decoded);
    return false;
  }
  out = SWCharString(std::move(decoded));
  return true;
}

}  // namespace QUASTEL_NS
