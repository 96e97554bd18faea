// sdk::query::QueryError: a query text that cannot be parsed or run. It
// carries the 1-based character position where the problem was found, and
// its message names that position.
#ifndef SDK_QUERY_QUERY_ERROR_H
#define SDK_QUERY_QUERY_ERROR_H

#include <cstddef>
#include <stdexcept>
#include <string>

namespace sdk::query {

class QueryError : public std::runtime_error {
 public:
  QueryError(const std::string& text, std::size_t byteOffset, const std::string& problem);
  std::size_t position() const { return position_; }

 private:
  std::size_t position_;
};

// 1-based character position of a byte offset (UTF-8 continuation bytes do
// not count as characters).
std::size_t CharacterPosition(const std::string& text, std::size_t byteOffset);

}  // namespace sdk::query

#endif  // SDK_QUERY_QUERY_ERROR_H
