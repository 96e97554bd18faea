// Module OVVSKServer: the report server's interface as the library uses it.
// Repository ids carry the build's prefix (TESSARAN_VSK_PREFIX), which must
// be the report server's own.
#ifndef TESSARAN_IDL_OVVSKSERVER_OVVSKSERVER_H
#define TESSARAN_IDL_OVVSKSERVER_OVVSKSERVER_H

#include "OVVSKServer/ovvsk.h"
#include "OVVSKServer/typecodes.h"
#include "OVVSKServer/types.h"

#endif  // TESSARAN_IDL_OVVSKSERVER_OVVSKSERVER_H
