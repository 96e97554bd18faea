// CSResultSet (32-bit line): SQL run on a universe's connection through the
// platform's connection server.
//
// InitializeJobFactory: creates the process's connection-server job factory
// once (true when it exists; false, logged, when creation failed, and the
// next call tries again). unInitializeJobFactory: releases it at shutdown,
// for good: it is not created again in this process. Not while any thread
// builds or uses a result set.
#ifndef TESSARAN_CS_RESULT_SET_H
#define TESSARAN_CS_RESULT_SET_H

#ifdef TESSARAN_LINE32

#include "tessaran/export.h"

class TESSARAN_API CSResultSet {
 public:
  static bool InitializeJobFactory();
  static void unInitializeJobFactory();
};

#endif  // TESSARAN_LINE32

#endif  // TESSARAN_CS_RESULT_SET_H
