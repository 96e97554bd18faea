// Resolving an endpoint's host within the connect deadline.
//
// A numeric address is taken as it is. A name is looked up by one of a few
// lookup threads of the ORB's own and given up when the deadline passes, so a
// name server that does not answer cannot hold a caller (or, through a
// location forward, a whole service) beyond the time the call allows. At most
// kLookupThreads lookups run at once, however long the name server stays
// silent: further names wait in line, and a caller whose deadline passes
// first takes its name out of the line. A lookup given up while it runs goes
// on until the system resolver returns, then frees what it found. The lookup
// threads end when the line is empty.
#ifndef NORVEX_IIOP_OB_RESOLVER_H
#define NORVEX_IIOP_OB_RESOLVER_H

#include <string>

#include "norvex/base/corba_types.h"
#include "norvex/iiop/ob_deadline.h"

struct addrinfo;

// Owns the address list of one resolution.
class OBAddressList {
 public:
  OBAddressList() = default;
  explicit OBAddressList(addrinfo* list) noexcept : list_(list) {}
  OBAddressList(OBAddressList&& other) noexcept : list_(other.list_) { other.list_ = nullptr; }
  OBAddressList& operator=(OBAddressList&& other) noexcept;
  OBAddressList(const OBAddressList&) = delete;
  OBAddressList& operator=(const OBAddressList&) = delete;
  ~OBAddressList();

  const addrinfo* first() const noexcept { return list_; }

 private:
  addrinfo* list_ = nullptr;
};

// How many names may be looked up at once.
constexpr unsigned kLookupThreads = 4;

// The TCP addresses of host:port. CORBA_TRANSIENT (COMPLETED_NO) when the
// name does not resolve, or not before the deadline.
OBAddressList OBResolve(const std::string& host, CORBA_UShort port, const OBDeadline& deadline);

#endif  // NORVEX_IIOP_OB_RESOLVER_H
