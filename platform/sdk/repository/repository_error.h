// sdk::RepositoryError: why a repository operation was refused. The COM layer
// turns the kind into an HRESULT and the message into the thread's error
// description.
#ifndef SDK_REPOSITORY_REPOSITORY_ERROR_H
#define SDK_REPOSITORY_REPOSITORY_ERROR_H

#include <stdexcept>
#include <string>

namespace sdk {

enum class ErrorKind {
  QuerySyntax,      // the query text does not parse
  NotFound,         // an object, user, token or item that does not exist
  AccessDenied,     // the caller may not do this
  Locked,           // another session holds the object's repository lock
  Conflict,         // e.g. a CUID that another object already has
  InvalidArgument,  // a value of the wrong kind or out of range
  NullPointer,      // a required out parameter is null
  ReadOnly,         // a property that cannot be changed
  LogonFailed,      // bad credentials or token
  Unsupported,      // an authentication kind or operation the repository lacks
  IndexOutOfRange,  // an item index outside 1..count
  Failed,           // anything else (a local file that cannot be read, no encryption key)
};

class RepositoryError : public std::runtime_error {
 public:
  RepositoryError(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

}  // namespace sdk

#endif  // SDK_REPOSITORY_REPOSITORY_ERROR_H
