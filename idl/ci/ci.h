// Module ci: the query interface and the session-state records. Repository
// ids carry the prefix "ov.zq" ("IDL:ov.zq/ci/...").
#ifndef TESSARAN_IDL_CI_CI_H
#define TESSARAN_IDL_CI_CI_H

#include "ci/ciobject.h"
#include "ci/records.h"
#include "ci/subsystem_exception.h"
#include "ci/typecodes.h"

#endif  // TESSARAN_IDL_CI_CI_H
