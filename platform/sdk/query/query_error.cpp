/*
 * Turns a byte offset into the 1-based character position that QueryError reports, counting every
 * byte that is not a UTF-8 continuation byte.
 */
#include "sdk/query/query_error.h"

namespace sdk::query {

std::size_t CharacterPosition(const std::string& text, std::size_t byteOffset) {
  std::size_t position = 1;
  for (std::size_t i = 0; i < byteOffset && i < text.size(); ++i) {
    // For "é=" the 'é' takes two bytes, so byte offset 2 (the '=') gives position 2.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++position;
  }
  // An offset at the text's length gives one past the last character; each byte beyond it adds one
  // more.
  if (byteOffset > text.size()) position += byteOffset - text.size();
  return position;
}

namespace {
std::string Describe(const std::string& text, std::size_t byteOffset, const std::string& problem) {
  return "Query error at position " + std::to_string(CharacterPosition(text, byteOffset)) + ": " + problem;
}
}  // namespace

QueryError::QueryError(const std::string& text, std::size_t byteOffset, const std::string& problem)
    : std::runtime_error(Describe(text, byteOffset, problem)),
      position_(CharacterPosition(text, byteOffset)) {}

}  // namespace sdk::query
