// UserI: one user of the repository as the user listings hand it to the host.
#ifndef TESSARAN_USER_RECORD_H
#define TESSARAN_USER_RECORD_H

#include "tessaran/export.h"
#include <cstdint>

#include "talvoc/zq_utf8string.h"

struct TESSARAN_API UserI {
  UserI(const zq_utf8string& name, int32_t reserved, const zq_utf8string& cuid, int32_t id)
      : name(name), reserved(reserved), cuid(cuid), id(id) {}

  zq_utf8string name;  // the user object's title
  int32_t reserved;    // always 0
  zq_utf8string cuid;
  int32_t id;  // repository object id
};

#endif  // TESSARAN_USER_RECORD_H
