/*
 * Converts object references between their in-memory form (type id plus tagged profiles kept as
 * raw bytes) and CDR, the "IOR:" hex text and "corbaloc:" text. IIOP profile bodies are decoded on
 * demand by OBParseIiopProfile and produced by OBEncodeIiopProfile, which fromIiop and the
 * corbaloc parser use to build profiles. Malformed wire data surfaces as CORBA_MARSHAL from the
 * readers; the text parsers turn every failure into CORBA_BAD_PARAM.
 */
#include "norvex/iiop/ob_ior.h"

#include <cstring>
#include <string>

#include "norvex/base/ob_hex.h"
#include "norvex/cdr/ob_encapsulation.h"
#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/cdr/ob_marshal_seq.h"
#include "norvex/cdr/ob_marshal_string.h"
#include "norvex/except/system_exceptions.h"

namespace {

// A tagged profile or component is at least its tag and its length.
constexpr size_t kMinTaggedSize = 8;

// OBUnmarshalLength with element size 1 checks the length against the bytes left before take()
// advances past them, and the bytes are copied out.
std::vector<unsigned char> ReadOctets(OBReadPos& pos, bool swap) {
  CORBA_ULong length = 0;
  OBUnmarshalLength(length, pos, swap, 1);
  const unsigned char* bytes = pos.take(length);
  return std::vector<unsigned char>(bytes, bytes + length);
}

// Every text-parsing failure is raised as BAD_PARAM with completion NO.
[[noreturn]] void ThrowBadString(const char* reason) { throw CORBA_BAD_PARAM(reason, 0, CORBA_COMPLETED_NO); }

}  // namespace

// Decodes into a local and assigns to profile only on success, so profile is untouched when false
// is returned. The encapsulation reader sets swap from the byte-order octet. Only CORBA_MARSHAL is
// turned into false; other exceptions pass through.
bool OBParseIiopProfile(const std::vector<unsigned char>& data, OBIiopProfile& profile) {
  try {
    bool swap = false;
    OBReadPos in = OBEncapsulationReader(data.data(), data.size(), swap);
    OBIiopProfile parsed;
    OBUnmarshal(parsed.major, in, swap);
    OBUnmarshal(parsed.minor, in, swap);
    // Checked before the host is read, so a foreign major version is rejected without decoding the
    // rest.
    if (parsed.major != 1) return false;
    CORBA_String_var host;
    OBUnmarshal(host, in, swap);
    parsed.host = host.in();
    OBUnmarshal(parsed.port, in, swap);
    parsed.objectKey = ReadOctets(in, swap);
    // Components exist only from IIOP 1.1; a 1.0 body ends after the object key.
    if (parsed.minor >= 1) {
      CORBA_ULong count = 0;
      // Each component takes at least 8 bytes, so a count larger than the bytes left can allow is
      // rejected before the loop runs.
      OBUnmarshalLength(count, in, swap, kMinTaggedSize);
      for (CORBA_ULong i = 0; i < count; ++i) {
        OBTaggedComponent component;
        OBUnmarshal(component.tag, in, swap);
        component.data = ReadOctets(in, swap);
        parsed.components.push_back(std::move(component));
      }
    }
    if (parsed.host.empty()) return false;
    profile = std::move(parsed);
    return true;
  } catch (const CORBA_MARSHAL&) {
    return false;
  }
}

// Writes the same layout the parser reads. For minor 0 the components are not written, so any held
// in a 1.0 profile are dropped.
std::vector<unsigned char> OBEncodeIiopProfile(const OBIiopProfile& profile) {
  OBCdrBuilder out = OBCdrBuilder::encapsulation();
  out.octet(profile.major);
  out.octet(profile.minor);
  out.string(profile.host);
  out.ushort(profile.port);
  out.octetSequence(profile.objectKey);
  if (profile.minor >= 1) {
    out.ulong(static_cast<CORBA_ULong>(profile.components.size()));
    for (const OBTaggedComponent& component : profile.components) {
      out.ulong(component.tag);
      out.octetSequence(component.data);
    }
  }
  return out.release();
}

// Profiles are tried in order; a non-IIOP or unparsable profile is skipped, and the first one that
// parses wins.
bool OBIor::iiopProfile(OBIiopProfile& profile) const {
  for (const OBTaggedProfile& tagged : profiles) {
    if (tagged.tag == OB_TAG_INTERNET_IOP && OBParseIiopProfile(tagged.data, profile)) return true;
  }
  return false;
}

OBIor OBIor::fromIiop(const std::string& typeId, const OBIiopProfile& profile) {
  OBIor ior;
  ior.typeId = typeId;
  OBTaggedProfile tagged;
  tagged.tag = OB_TAG_INTERNET_IOP;
  tagged.data = OBEncodeIiopProfile(profile);
  ior.profiles.push_back(std::move(tagged));
  return ior;
}

// Must add up to exactly what marshal() writes: the type id string, a 4-aligned profile count,
// then for each profile 4-alignment, 8 bytes of tag and length, and the data. For example, a
// profile with 13 data bytes adds 21, and the next profile starts with alignment padding.
void OBIor::marshalCount(CORBA_ULong& size) const {
  OBMarshalCount(typeId.c_str(), size);
  OBCountAlign(size, 4);
  OBCountAdd(size, 4);
  for (const OBTaggedProfile& tagged : profiles) {
    OBCountAlign(size, 4);
    OBCountAdd(size, 8);
    OBCountAdd(size, tagged.data.size());
  }
}

void OBIor::marshal(OBWritePos& pos) const {
  OBMarshal(typeId.c_str(), pos);
  OBMarshal(static_cast<CORBA_ULong>(profiles.size()), pos);
  for (const OBTaggedProfile& tagged : profiles) {
    OBMarshal(tagged.tag, pos);
    OBMarshal(static_cast<CORBA_ULong>(tagged.data.size()), pos);
    // take() reserves the bytes even when empty; memcpy is skipped then, since data() of an empty
    // vector may be null.
    unsigned char* at = pos.take(tagged.data.size());
    if (!tagged.data.empty()) std::memcpy(at, tagged.data.data(), tagged.data.size());
  }
}

void OBIor::build(OBCdrBuilder& out) const {
  out.string(typeId);
  out.ulong(static_cast<CORBA_ULong>(profiles.size()));
  for (const OBTaggedProfile& tagged : profiles) {
    out.ulong(tagged.tag);
    out.octetSequence(tagged.data);
  }
}

// Reads into a local and move-assigns at the end, so a CORBA_MARSHAL thrown partway leaves *this
// unchanged.
void OBIor::unmarshal(OBReadPos& pos, bool swap) {
  OBIor read;
  CORBA_String_var id;
  OBUnmarshal(id, pos, swap);
  read.typeId = id.in();
  CORBA_ULong count = 0;
  OBUnmarshalLength(count, pos, swap, kMinTaggedSize);
  for (CORBA_ULong i = 0; i < count; ++i) {
    OBTaggedProfile tagged;
    OBUnmarshal(tagged.tag, pos, swap);
    tagged.data = ReadOctets(pos, swap);
    read.profiles.push_back(std::move(tagged));
  }
  *this = std::move(read);
}

std::string OBIor::toString() const {
  OBCdrBuilder out = OBCdrBuilder::encapsulation();
  build(out);
  // The encapsulation starts with its byte-order octet, so the hex carries the order that the
  // reader uses when parsing it back.
  return "IOR:" + OBHexEncode(out.bytes().data(), out.bytes().size());
}

namespace {

// A hex decode failure and a CORBA_MARSHAL from the decoded bytes both become BAD_PARAM.
OBIor ParseHexIor(const char* hex) {
  std::vector<unsigned char> bytes;
  if (!OBHexDecode(hex, std::strlen(hex), bytes)) ThrowBadString("IOR text is not hex");
  try {
    bool swap = false;
    OBReadPos in = OBEncapsulationReader(bytes.data(), bytes.size(), swap);
    OBIor ior;
    ior.unmarshal(in, swap);
    return ior;
  } catch (const CORBA_MARSHAL&) {
    ThrowBadString("IOR text holds no valid IOR");
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns each "%hh" into one byte and copies every other character as is. For example, "a%2Fb"
// gives 'a', 0x2F, 'b'. For "x%4" (size 3, '%' at 1) 1+2 >= 3, so a cut escape throws before
// reading past the end.
std::vector<unsigned char> Unescape(const std::string& key) {
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] != '%') {
      bytes.push_back(static_cast<unsigned char>(key[i]));
      continue;
    }
    if (i + 2 >= key.size()) ThrowBadString("corbaloc key has a cut %-escape");
    const int high = HexValue(key[i + 1]);
    const int low = HexValue(key[i + 2]);
    if (high < 0 || low < 0) ThrowBadString("corbaloc key has a bad %-escape");
    bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    i += 2;
  }
  return bytes;
}

// One address of a corbaloc list: "[iiop]:[major.minor@]host[:port]".
OBIiopProfile ParseCorbalocAddress(const std::string& address) {
  std::string rest;
  // Accepts "iiop:" or an empty protocol (":" alone). For "iiop:1.2@host:2810", rest becomes
  // "1.2@host:2810".
  if (address.compare(0, 5, "iiop:") == 0) {
    rest = address.substr(5);
  } else if (!address.empty() && address[0] == ':') {
    rest = address.substr(1);
  } else {
    ThrowBadString("corbaloc address is not iiop");
  }
  OBIiopProfile profile;
  // corbaloc defaults (IIOP 1.0, port 2809) replace the struct's default minor of 2.
  profile.minor = 0;
  profile.port = 2809;
  const size_t at = rest.find('@');
  if (at != std::string::npos) {
    const std::string version = rest.substr(0, at);
    // Exactly three characters "1.d" are accepted, so "1.10" or "2.0" throws.
    if (version.size() != 3 || version[0] != '1' || version[1] != '.' || version[2] < '0' ||
        version[2] > '9') {
      ThrowBadString("corbaloc IIOP version is not 1.x");
    }
    profile.minor = static_cast<CORBA_Octet>(version[2] - '0');
    rest = rest.substr(at + 1);
  }
  std::string portText;
  // For "[::1]:2810", host is "::1" and portText "2810"; anything after ']' must start with ':'.
  if (!rest.empty() && rest[0] == '[') {  // [IPv6 address]
    const size_t close = rest.find(']');
    if (close == std::string::npos) ThrowBadString("corbaloc host has no closing bracket");
    profile.host = rest.substr(1, close - 1);
    const std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') ThrowBadString("corbaloc text after the host");
      portText = after.substr(1);
    }
  } else {
    // Without brackets the first colon splits host and port. With no colon, substr(0, npos) takes
    // the whole text as host.
    const size_t colon = rest.find(':');
    profile.host = rest.substr(0, colon);
    if (colon != std::string::npos) portText = rest.substr(colon + 1);
  }
  if (profile.host.empty()) ThrowBadString("corbaloc address without a host");
  // An empty port, as in "host:", keeps 2809. The limit is checked after each digit, so the value
  // never overflows: "70000" throws at its fifth digit.
  if (!portText.empty()) {
    unsigned long port = 0;
    for (char c : portText) {
      if (c < '0' || c > '9') ThrowBadString("corbaloc port is not a number");
      port = port * 10 + static_cast<unsigned long>(c - '0');
      if (port > 65535) ThrowBadString("corbaloc port out of range");
    }
    profile.port = static_cast<CORBA_UShort>(port);
  }
  return profile;
}

OBIor ParseCorbaloc(const std::string& text) {
  // Only the first '/' separates addresses from key, so later slashes belong to the key. The key
  // is unescaped once and shared by every profile.
  const size_t slash = text.find('/');
  if (slash == std::string::npos) ThrowBadString("corbaloc without an object key");
  const std::vector<unsigned char> key = Unescape(text.substr(slash + 1));
  OBIor ior;
  std::string addresses = text.substr(0, slash);
  size_t start = 0;
  for (;;) {
    const size_t comma = addresses.find(',', start);
    // With no comma left, comma - start on npos takes the rest of the list. An empty entry, as in
    // "a,,b", throws as not iiop.
    OBIiopProfile profile = ParseCorbalocAddress(addresses.substr(start, comma - start));
    profile.objectKey = key;
    OBTaggedProfile tagged;
    tagged.tag = OB_TAG_INTERNET_IOP;
    tagged.data = OBEncodeIiopProfile(profile);
    ior.profiles.push_back(std::move(tagged));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The typeId stays empty; each address becomes one profile, in list order.
  return ior;
}

}  // namespace

OBIor OBIor::fromString(const char* text) {
  if (text == nullptr) ThrowBadString("no reference text");
  // The prefixes are compared exactly with strncmp.
  if (std::strncmp(text, "IOR:", 4) == 0) return ParseHexIor(text + 4);
  if (std::strncmp(text, "corbaloc:", 9) == 0) return ParseCorbaloc(std::string(text + 9));
  // No return follows, because ThrowBadString never returns.
  ThrowBadString("reference text is neither IOR: nor corbaloc:");
}
