// Interoperable object references: the IOR structure, IIOP profiles and the
// stringified forms ("IOR:" hex, "corbaloc:").
//
// An IOR keeps every profile as received (tag and encapsulation bytes), so
// writing it again loses nothing, unknown profiles included. The usable
// profile is the first TAG_INTERNET_IOP profile of IIOP major version 1 that
// parses; unknown tagged components inside it are kept but not interpreted,
// and a malformed or foreign profile is skipped. An IOR without profiles is
// the nil reference.
#ifndef NORVEX_IIOP_OB_IOR_H
#define NORVEX_IIOP_OB_IOR_H

#include <string>
#include <vector>

#include "norvex/base/corba_types.h"
#include "norvex/cdr/ob_cdr_builder.h"
#include "norvex/cdr/ob_cdr_pos.h"

constexpr CORBA_ULong OB_TAG_INTERNET_IOP = 0;
constexpr CORBA_ULong OB_TAG_MULTIPLE_COMPONENTS = 1;

struct OBTaggedComponent {
  CORBA_ULong tag = 0;
  std::vector<unsigned char> data;
};

// The body of an IIOP profile. Components exist from IIOP 1.1 on.
struct OBIiopProfile {
  CORBA_Octet major = 1;
  CORBA_Octet minor = 2;
  std::string host;
  CORBA_UShort port = 0;
  std::vector<unsigned char> objectKey;
  std::vector<OBTaggedComponent> components;
};

struct OBTaggedProfile {
  CORBA_ULong tag = 0;
  std::vector<unsigned char> data;  // the profile's encapsulation, byte-order octet first
};

class OBIor {
 public:
  std::string typeId;
  std::vector<OBTaggedProfile> profiles;

  bool isNil() const noexcept { return profiles.empty(); }
  // The first usable IIOP profile; false when there is none.
  bool iiopProfile(OBIiopProfile& profile) const;
  // An IOR with one IIOP profile.
  static OBIor fromIiop(const std::string& typeId, const OBIiopProfile& profile);

  // CDR: type id, profile count, then each profile's tag and encapsulation.
  // Reading checks every count against the bytes left (CORBA_MARSHAL).
  void marshalCount(CORBA_ULong& size) const;
  void marshal(OBWritePos& pos) const;
  void build(OBCdrBuilder& out) const;
  void unmarshal(OBReadPos& pos, bool swap);

  // "IOR:" and the hex of an encapsulation of the IOR (host byte order).
  std::string toString() const;
  // Parses "IOR:<hex>" (either case) or "corbaloc:[iiop]:[major.minor@]host[:port][,...]/key"
  // (default port 2809, IIOP 1.0, key %-escaped). CORBA_BAD_PARAM for other text.
  static OBIor fromString(const char* text);
};

// Parses an IIOP profile body (the encapsulation of a TAG_INTERNET_IOP
// profile); false when it is malformed or of another major version.
bool OBParseIiopProfile(const std::vector<unsigned char>& data, OBIiopProfile& profile);
// The encapsulation of an IIOP profile body, in host byte order.
std::vector<unsigned char> OBEncodeIiopProfile(const OBIiopProfile& profile);

#endif  // NORVEX_IIOP_OB_IOR_H
