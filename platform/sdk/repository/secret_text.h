// Texts the repository keeps encrypted (properties flagged kFlagEncrypted:
// credentials, secret user attributes), in the platform scrambler's database
// form.
#ifndef SDK_REPOSITORY_SECRET_TEXT_H
#define SDK_REPOSITORY_SECRET_TEXT_H

#include <optional>
#include <string>

namespace sdk {

// Empty when the text cannot be converted (no platform key is set, or the
// cipher text is not the scrambler's).
std::optional<std::string> EncryptSecret(const std::string& plain);
std::optional<std::string> DecryptSecret(const std::string& cipher);

}  // namespace sdk

#endif  // SDK_REPOSITORY_SECRET_TEXT_H
