// Test-only controls of the name lookups (ob_resolver.h). Library code never
// calls these, and they exist only in a build with the test seams
// (TESSARAN_TEST_SEAMS, on where the tests are built); not installed.
#ifndef NORVEX_IIOP_OB_RESOLVER_TEST_HOOKS_H
#define NORVEX_IIOP_OB_RESOLVER_TEST_HOOKS_H

struct addrinfo;

namespace norvex_test {

// The function the lookup threads call instead of the system resolver, with
// its signature; returns the one it replaces. Process-wide.
using HostLookup = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** found);
HostLookup SetHostLookup(HostLookup lookup);

// Lookup threads alive now.
unsigned LookupThreadCount();

// Callers of OBResolve waiting for a lookup thread's answer now.
unsigned WaitingResolveCallers();

}  // namespace norvex_test

#endif  // NORVEX_IIOP_OB_RESOLVER_TEST_HOOKS_H
