// The process's CMS name (the name server the ORB and the enterprise SDK are
// pointed at), set once by the host at start-up and read by every session.
#ifndef LQTOOLS_CORBA_NAME_H
#define LQTOOLS_CORBA_NAME_H

#include "talvoc/zq_utf8string.h"

// Stores a copy of `name` (UTF-8); the caller keeps ownership of what it
// passed and may free it at once. A null name stores the empty text.
void SetCorbaNameServer(const char* name);

// A copy of the stored name; empty until SetCorbaNameServer was called.
zq_utf8string GetCorbaNameServer();

#endif  // LQTOOLS_CORBA_NAME_H
