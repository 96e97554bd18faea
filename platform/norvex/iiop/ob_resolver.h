// Resolving an endpoint's host within the connect deadline.
//
// A numeric address is taken as it is. A name is looked up by one of a few
// lookup threads of the ORB's own and given up when the deadline passes, so a
// name server that does not answer cannot hold a caller (or, through a
// location forward, a whole service) beyond the time the call allows. At most
// kLookupThreads lookups run at once, however long the name server stays
// silent: further names wait in line. Callers of one name and port share one
// lookup, and a name is looked up by one thread at a time (the same name with
// another port waits for it), so callers of a name the name server never
// answers hold one lookup thread, and other names are looked up on the
// others. A lookup whose callers all gave up before it began is taken out of
// the line; one given up while it runs goes on until the system resolver
// returns, then frees what it found. A lookup that throws fails for its
// callers, and its thread goes on. The lookup threads end when the line holds
// nothing they may take.
#ifndef NORVEX_IIOP_OB_RESOLVER_H
#define NORVEX_IIOP_OB_RESOLVER_H

#include <memory>
#include <string>

#include "norvex/base/corba_types.h"
#include "norvex/iiop/ob_deadline.h"

struct addrinfo;

// The address list of one resolution, shared by the callers that waited for
// the same lookup (read only).
class OBAddressList {
 public:
  OBAddressList() = default;
  // Takes the list over (freed with freeaddrinfo).
  explicit OBAddressList(addrinfo* list);

  const addrinfo* first() const noexcept { return list_.get(); }

 private:
  std::shared_ptr<const addrinfo> list_;
};

// How many names may be looked up at once.
constexpr unsigned kLookupThreads = 4;

// The TCP addresses of host:port. CORBA_TRANSIENT (COMPLETED_NO) when the
// name does not resolve, or not before the deadline.
OBAddressList OBResolve(const std::string& host, CORBA_UShort port, const OBDeadline& deadline);

#endif  // NORVEX_IIOP_OB_RESOLVER_H
