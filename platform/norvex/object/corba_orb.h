// CORBA_ORB: the ORB-wide entry points the client framework calls.
//
// The ORB needs no initialisation and starts no thread: every invocation runs
// on its caller's thread. Its only process-wide state is the settings and the
// pool of idle connections (closed at unload).
#ifndef NORVEX_OBJECT_CORBA_ORB_H
#define NORVEX_OBJECT_CORBA_ORB_H

#include "norvex/object/corba_object.h"
#include "norvex/object/ob_orb_settings.h"

class CORBA_ORB {
 public:
  // A new plain reference (count 1) from "IOR:<hex>" or "corbaloc:..." text;
  // null for the nil IOR; CORBA_BAD_PARAM for text that is no reference. A
  // reference without a usable IIOP profile is returned without a channel.
  static CORBA_Object* string_to_object(const char* text);
  // "IOR:<hex>" for a reference (the nil IOR for null), a new string the
  // caller frees with CORBA_string_free. CORBA_MARSHAL for a local object.
  static char* object_to_string(CORBA_Object* obj);

  // The current settings (from the environment until set).
  static OBOrbSettings settings();
  static void settings(const OBOrbSettings& value);

  // Closes every idle pooled connection (connections in use are unaffected).
  static void closeIdleConnections();
};

#endif  // NORVEX_OBJECT_CORBA_ORB_H
