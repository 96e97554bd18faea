// OBOrbSettings: how the invocation channel connects, waits and limits.
//
// Read once from the environment on first use (CORBA_ORB::settings), or set
// by the host or a test (CORBA_ORB::settings(value)); channels read the
// current settings at each invocation, except the GIOP version, which a
// channel fixes when it is made for a reference.
//   TESSARAN_ORB_CONNECT_TIMEOUT_MS  connect timeout, ms (0: the system's own)
//   TESSARAN_ORB_CALL_TIMEOUT_MS     default reply timeout, ms (0: wait for ever)
//   TESSARAN_ORB_GIOP_VERSION        highest GIOP version to send: "1.2" or "1.0"
//   TESSARAN_ORB_MAX_MESSAGE         largest message sent or accepted, bytes
// A value that does not parse throws CORBA_INITIALIZE naming the setting, so
// the first invocation fails with the reason instead of running on defaults.
#ifndef NORVEX_OBJECT_OB_ORB_SETTINGS_H
#define NORVEX_OBJECT_OB_ORB_SETTINGS_H

#include "norvex/base/corba_types.h"

struct OBOrbSettings {
  CORBA_ULong connectTimeoutMs = 10000;
  CORBA_ULong callTimeoutMs = 600000;
  CORBA_Octet maxGiopMinor = 2;  // 2 (GIOP 1.2) or 0 (GIOP 1.0); 1.1 is never sent
  CORBA_ULong maxMessageSize = 64u * 1024u * 1024u;
  CORBA_ULong maxIdleConnectionsPerEndpoint = 4;
  CORBA_ULong forwardLimit = 10;  // location forwards one call may follow

  static OBOrbSettings fromEnvironment();
};

#endif  // NORVEX_OBJECT_OB_ORB_SETTINGS_H
