/*
 * Keeps password digests and session tokens for users in two maps guarded by one mutex. A password
 * is stored as a random 16-byte salt and a PBKDF2-HMAC-SHA256 digest of it; tokens map to user ids
 * and are issued, registered, revoked and looked up here, and removeUser drops both kinds of
 * record for a user.
 */
#include "sdk/repository/directory.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace sdk {

namespace {

constexpr int kIterations = 10000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kDigestBytes = 32;
constexpr char kOneOff[] = "ONEOFF";

std::vector<unsigned char> Digest(const std::string& password, const std::vector<unsigned char>& salt) {
  std::vector<unsigned char> out(kDigestBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), kIterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1) {
    throw std::runtime_error("password digest failed");
  }
  return out;
}

std::vector<unsigned char> RandomBytes(std::size_t n) {
  std::vector<unsigned char> out(n);
  if (RAND_bytes(out.data(), static_cast<int>(n)) != 1) throw std::runtime_error("random source failed");
  return out;
}

}  // namespace

std::string RandomHex(std::size_t bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : RandomBytes(bytes)) {
    // Each byte yields two hex digits, high nibble first, so 16 bytes give 32 characters.
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

void Directory::setPassword(std::int32_t userId, const std::string& password) {
  Credential c;
  // The salt and the slow digest are computed before taking the lock, so other calls are not held
  // up by the key derivation.
  c.salt = RandomBytes(kSaltBytes);
  c.digest = Digest(password, c.salt);
  std::lock_guard<std::mutex> lock(mutex_);
  credentials_[userId] = std::move(c);
}

void Directory::removeUser(std::int32_t userId) {
  std::lock_guard<std::mutex> lock(mutex_);
  credentials_.erase(userId);
  for (auto it = tokens_.begin(); it != tokens_.end();) {
    it = it->second == userId ? tokens_.erase(it) : std::next(it);
  }
}

bool Directory::checkPassword(std::int32_t userId, const std::string& password) const {
  Credential c;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = credentials_.find(userId);
    if (it == credentials_.end()) return false;
    // The credential is copied out so that the digest can be computed after the lock is released.
    c = it->second;
  }
  const std::vector<unsigned char> digest = Digest(password, c.salt);
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  return digest.size() == c.digest.size() &&
         CRYPTO_memcmp(digest.data(), c.digest.data(), digest.size()) == 0;
}

std::string Directory::issueToken(std::int32_t userId, const std::string& cmsName) {
  // With a cms name the token reads as the name, '@' and 32 hex digits; otherwise it is just the
  // 32 hex digits.
  std::string token = cmsName.empty() ? RandomHex(16) : cmsName + "@" + RandomHex(16);
  registerToken(token, userId);
  return token;
}

void Directory::registerToken(const std::string& token, std::int32_t userId) {
  std::lock_guard<std::mutex> lock(mutex_);
  tokens_[token] = userId;
}

void Directory::revokeToken(const std::string& token) {
  std::lock_guard<std::mutex> lock(mutex_);
  tokens_.erase(token);
}

std::optional<std::int32_t> Directory::userOfToken(const std::string& token) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tokens_.find(token);
  if (it != tokens_.end()) return it->second;
  const std::size_t n = sizeof kOneOff - 1;
  // A token ending in ONEOFF that is not itself registered is looked up without that suffix, so
  // "abcONEOFF" finds the user of "abc"; a token that is only the suffix is not stripped.
  if (token.size() > n && token.compare(token.size() - n, n, kOneOff) == 0) {
    it = tokens_.find(token.substr(0, token.size() - n));
    if (it != tokens_.end()) return it->second;
  }
  return std::nullopt;
}

}  // namespace sdk
