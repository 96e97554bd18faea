// The two text codecs of stored connection fields.
#ifndef ZQDEPLOY_CODECS_H
#define ZQDEPLOY_CODECS_H

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Deploy {
namespace Codec {

class InvalidEncodedData : public std::runtime_error {
 public:
  InvalidEncodedData() : std::runtime_error("Deploy::Codec::InvalidEncodedData") {}
};

struct Base64 {
  // Decodes exactly four characters into `out`; the number of bytes written
  // (3, or 2/1 when the group ends in '=' padding).
  static std::size_t decode_block(const char* in, unsigned char* out);
  static std::string encode(const std::string& bytes);
};

struct LetVis {
  // `state` starts at 0 and carries the pending half between calls. True,
  // with `out` set, when `c` completes a byte.
  static bool decode_char(char c, unsigned char& state, unsigned char& out);
  static std::string encode(const std::string& bytes);
};

}  // namespace Codec
}  // namespace Deploy

#endif  // ZQDEPLOY_CODECS_H
