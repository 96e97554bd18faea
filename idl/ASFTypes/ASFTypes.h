// Module ASFTypes: the platform's base interfaces for server objects and the
// data types they carry. Repository ids carry no prefix ("IDL:ASFTypes/...").
#ifndef TESSARAN_IDL_ASFTYPES_ASFTYPES_H
#define TESSARAN_IDL_ASFTYPES_ASFTYPES_H

#include "ASFTypes/base_interfaces.h"
#include "ASFTypes/chunking.h"
#include "ASFTypes/data_types.h"
#include "ASFTypes/entity_home.h"
#include "ASFTypes/exceptions.h"
#include "ASFTypes/intra_service.h"
#include "ASFTypes/talky_home.h"
#include "ASFTypes/typecodes.h"

#endif  // TESSARAN_IDL_ASFTYPES_ASFTYPES_H
