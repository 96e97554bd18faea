// The base library's namespace, one per product line.
//
// The 64-bit line builds against the current base library (Quastel500), the
// 32-bit line against the older one (Quastel400). Code names the namespace
// through QUASTEL_NS only, so one source serves both lines.
#ifndef QUASTELW_NAMESPACE_H
#define QUASTELW_NAMESPACE_H

#include "tessaran/line.h"  // fixes TESSARAN_LINE32 for every includer

#ifdef TESSARAN_LINE32
#define QUASTEL_NS Quastel400
#else
#define QUASTEL_NS Quastel500
#endif

#endif  // QUASTELW_NAMESPACE_H
