// The client framework's namespace, one per product line.
//
// The 64-bit line builds against the current framework (Rendolibhelper500),
// the 32-bit line against the older one (Rendolibhelper400). Code names the
// namespace through RENDO_NS only, so one source serves both lines.
#ifndef RENDOHELPER_NAMESPACE_H
#define RENDOHELPER_NAMESPACE_H

#include "tessaran/line.h"  // fixes TESSARAN_LINE32 for every includer

#ifdef TESSARAN_LINE32
#define RENDO_NS Rendolibhelper400
#else
#define RENDO_NS Rendolibhelper500
#endif

#endif  // RENDOHELPER_NAMESPACE_H
