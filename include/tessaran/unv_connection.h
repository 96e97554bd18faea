// UnvConnection (32-bit line): a universe's connection settings as
// RJProxy::GetUniverseConnection reads them and CSResultSet uses them. The
// user and password fields are secrets: never logged or shown.
#ifndef TESSARAN_UNV_CONNECTION_H
#define TESSARAN_UNV_CONNECTION_H

#ifdef TESSARAN_LINE32

#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"

struct TESSARAN_API UnvConnection {
  zq_utf8string factoryName;     // connection-server driver name
  zq_utf8string factoryVariant;  // its variant
  zq_utf8string jobSpec;         // what the job connects to
  zq_utf8string propertySpec;    // the job's properties, "KEY=VALUE;..."
  zq_utf8string propertyText;    // free text for the job's property set
  zq_utf8string extraA;
  zq_utf8string extraB;
  zq_utf8string dbUser;      // the user's own database user, if any
  zq_utf8string dbPassword;  // and its password
};

#endif  // TESSARAN_LINE32

#endif  // TESSARAN_UNV_CONNECTION_H
