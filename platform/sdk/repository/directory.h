// sdk::Directory: the users' credentials and the logon tokens.
//
// Passwords are never kept: each user has a random salt and a
// PBKDF2-HMAC-SHA256 digest of the password, and a logon compares digests in
// constant time. Logon tokens are random 128-bit texts that name a user; a
// test or the sample repository may register tokens of its own text (such
// as the supervisor's "CMS@..." token). A token logon may append "ONEOFF"
// to a token; the directory finds the token without it. Thread-safe.
#ifndef SDK_REPOSITORY_DIRECTORY_H
#define SDK_REPOSITORY_DIRECTORY_H

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

class Directory {
 public:
  void setPassword(std::int32_t userId, const std::string& password);
  void removeUser(std::int32_t userId);
  // The user whose password this is, when `userId` has one and it matches.
  bool checkPassword(std::int32_t userId, const std::string& password) const;

  // A new random token of the user. With a CMS name the token starts with
  // "<cms>@", as the platform's logon tokens name the server they came from.
  std::string issueToken(std::int32_t userId, const std::string& cmsName = std::string());
  void registerToken(const std::string& token, std::int32_t userId);
  void revokeToken(const std::string& token);
  std::optional<std::int32_t> userOfToken(const std::string& token) const;

 private:
  struct Credential {
    std::vector<unsigned char> salt;
    std::vector<unsigned char> digest;
  };
  mutable std::mutex mutex_;
  std::map<std::int32_t, Credential> credentials_;
  std::map<std::string, std::int32_t> tokens_;
};

// Random bytes from the system's cryptographic source, as lower-case hex.
std::string RandomHex(std::size_t bytes);

}  // namespace sdk

#endif  // SDK_REPOSITORY_DIRECTORY_H
