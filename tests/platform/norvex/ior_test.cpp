// Object references: IOR text and CDR, IIOP profiles of every version, and
// what becomes of references without a usable profile.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "norvex/giop/ob_giop_channel.h"
#include "norvex/norvex.h"
#include "support/giop_script_peer.h"

namespace {

using giop_test::IorString;
using giop_test::ProfileSpec;

// Builds an IIOP profile for host server.example with the given IIOP minor, port and byte order;
// the key holds an embedded zero byte, so the key checks below also show it is not cut off at that
// zero.
ProfileSpec Profile(uint8_t minor, uint16_t port, bool littleEndian = true) {
  ProfileSpec p;
  p.iiopMinor = minor;
  p.host = "server.example";
  p.port = port;
  p.key = {'k', 0, 'y'};
  p.littleEndian = littleEndian;
  return p;
}

// Yields the GIOP minor of the object's channel only when that channel is an OBGiopChannel; with
// no channel or another kind it yields 0xff, which no expected value below uses, so a missing
// channel fails the comparison instead of passing.
CORBA_Octet ChannelMinor(CORBA_Object* obj) {
  const auto channel = std::dynamic_pointer_cast<OBGiopChannel>(obj->_OB_channel());
  return channel ? channel->giopMinor() : 0xff;
}

TEST(NorvexIor, UnknownComponentsAndProfilesAreKeptButSkipped) {
  ProfileSpec iiop = Profile(2, 2809, false);
  iiop.components = {{0, {0, 0, 0, 0, 'O', 'R', 'B', '1'}},  // ORB type
                     {1, {1, 0, 0, 0, 1, 0, 1, 5}},          // code sets (not interpreted)
                     {0x12345678u, {9, 9, 9}}};              // unknown
  // One IIOP profile plus two profiles tagged 1 and 0x4f425400, so the reference holds three
  // profiles, the count checked next.
  const std::string text = IorString("IDL:Test/X:1.0", {iiop},
                                     {{1, {0, 0, 0, 0, 0, 0, 0, 0}}, {0x4f425400u, {1, 2, 3, 4, 5}}}, false);
  const OBIor ior = OBIor::fromString(text.c_str());
  EXPECT_EQ("IDL:Test/X:1.0", ior.typeId);
  ASSERT_EQ(3u, ior.profiles.size());
  OBIiopProfile profile;
  ASSERT_TRUE(ior.iiopProfile(profile));
  EXPECT_EQ("server.example", profile.host);
  EXPECT_EQ(2809, profile.port);
  EXPECT_EQ((std::vector<unsigned char>{'k', 0, 'y'}), profile.objectKey);
  EXPECT_EQ(2, profile.minor);
  // All three components survive in the order written, so the unknown tag sits at index 2.
  ASSERT_EQ(3u, profile.components.size());
  EXPECT_EQ(0x12345678u, profile.components[2].tag);

  // Written again (in host order) nothing is lost, unknown profiles included.
  const OBIor again = OBIor::fromString(ior.toString().c_str());
  ASSERT_EQ(3u, again.profiles.size());
  // Each profile must keep its tag and its raw body byte for byte, including the two that are not
  // IIOP.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ior.profiles[i].tag, again.profiles[i].tag);
    EXPECT_EQ(ior.profiles[i].data, again.profiles[i].data);
  }
}

TEST(NorvexIor, ProfileVersionChoosesTheGiopVersion) {
  struct Case {
    uint8_t iiopMinor;
    CORBA_Octet maxSetting;
    CORBA_Octet expected;
  } cases[] = {{0, 2, 0}, {1, 2, 0}, {2, 2, 2}, {3, 2, 2}, {2, 0, 0}};
  // The ORB settings are global, so they are saved here and restored after the loop; the loop uses
  // only EXPECT, so the restore is always reached.
  const OBOrbSettings saved = CORBA_ORB::settings();
  for (const Case& c : cases) {
    OBOrbSettings settings = saved;
    settings.maxGiopMinor = c.maxSetting;
    CORBA_ORB::settings(settings);
    CORBA_Object_var obj(
        CORBA_ORB::string_to_object(IorString("IDL:X:1.0", {Profile(c.iiopMinor, 1)}).c_str()));
    EXPECT_EQ(c.expected, ChannelMinor(obj.in())) << "IIOP 1." << int(c.iiopMinor);
  }
  CORBA_ORB::settings(saved);
}

TEST(NorvexIor, MalformedOrForeignIiopProfilesAreSkipped) {
  // A profile whose body is cut short, one of IIOP 2.0, then a good one.
  const std::vector<uint8_t> cut = {1, 1, 2, 0, 0x40, 0, 0, 0, 'h'};
  const std::vector<uint8_t> major2 = {1, 2, 0, 0, 2, 0, 0, 0, 'h', 0, 0, 0, 0, 0, 0, 0};
  giop_test::CdrWriter w = giop_test::CdrWriter::encapsulationStart(true);
  giop_test::WriteIor(w, "IDL:X:1.0", {Profile(1, 4242)}, {{0, cut}, {0, major2}});
  OBReadPos in(w.bytes().data(), w.size(), 1);
  OBIor ior;
  // Neither malformed tag-0 profile makes the unmarshal fail; both are passed over and iiopProfile
  // still finds the good one.
  ior.unmarshal(in, false);
  OBIiopProfile profile;
  ASSERT_TRUE(ior.iiopProfile(profile));
  EXPECT_EQ(4242, profile.port);
  EXPECT_EQ(1, profile.minor);
}

TEST(NorvexIor, ReferenceWithoutAnIiopProfileCannotInvoke) {
  const std::string text = IorString("IDL:X:1.0", {}, {{0x99, {1, 2, 3}}});
  CORBA_Object_var obj(CORBA_ORB::string_to_object(text.c_str()));
  ASSERT_NE(nullptr, obj.in());
  // With no usable profile the object is created but gets no channel.
  EXPECT_EQ(nullptr, obj->_OB_channel());
  try {
    // Any remote call on it must raise NO_IMPLEMENT with completion status NO; reaching FAIL means
    // no exception was thrown.
    obj->_OB_remoteIsA("IDL:X:1.0");
    FAIL();
  } catch (const CORBA_NO_IMPLEMENT& e) {
    EXPECT_EQ(CORBA_COMPLETED_NO, e.completed());
  }
  CORBA_String_var back(CORBA_ORB::object_to_string(obj.in()));
  EXPECT_EQ(1u, OBIor::fromString(back.in()).profiles.size()) << "the reference still writes out as it came";
}

TEST(NorvexIor, NilReferenceTextAndCdr) {
  CORBA_String_var nilText(CORBA_ORB::object_to_string(nullptr));
  EXPECT_EQ(nullptr, CORBA_ORB::string_to_object(nilText.in()));
  EXPECT_TRUE(OBIor::fromString(nilText.in()).isNil());

  CORBA_Object_var bound(CORBA_ORB::string_to_object(IorString("IDL:X:1.0", {Profile(2, 7)}).c_str()));
  // The count starts at 3, and the write and read positions also start at offset 3, so any
  // alignment the count allows for matches what is written; the check after marshalling compares
  // them.
  CORBA_ULong size = 3;
  OBMarshalCount(bound.in(), size);
  OBMarshalCount(static_cast<CORBA_Object*>(nullptr), size);
  OBBuffer buffer(size);
  OBWritePos out(buffer, 3);
  OBMarshal(bound.in(), out);
  OBMarshal(static_cast<CORBA_Object*>(nullptr), out);
  EXPECT_EQ(size, out.offset());
  OBReadPos in(buffer, 3);
  CORBA_Object_var first;
  // Second starts non-nil so the test shows that reading a nil reference replaces the old value
  // with nil.
  CORBA_Object_var second(CORBA_Object::_duplicate(bound.in()));
  OBUnmarshal(first.out(), in, false);
  OBUnmarshal(second.out(), in, false);
  ASSERT_NE(nullptr, first.in());
  EXPECT_EQ(nullptr, second.in());
  CORBA_String_var a(CORBA_ORB::object_to_string(first.in()));
  CORBA_String_var b(CORBA_ORB::object_to_string(bound.in()));
  // The unmarshalled reference must stringify exactly as the original did.
  EXPECT_STREQ(b.in(), a.in());

  CORBA_Object_var local(new CORBA_Object);  // never bound: a local object
  CORBA_ULong localSize = 0;
  // An object never bound to a reference cannot be marshalled, and even counting its size throws
  // MARSHAL.
  EXPECT_THROW(OBMarshalCount(local.in(), localSize), CORBA_MARSHAL);
}

TEST(NorvexIor, CorbalocAddressesObjects) {
  OBIiopProfile profile;
  // The %2F escape decodes to '/', and a corbaloc address with no IIOP version yields minor 0.
  ASSERT_TRUE(OBIor::fromString("corbaloc::server.example:1234/a%2Fb").iiopProfile(profile));
  EXPECT_EQ("server.example", profile.host);
  EXPECT_EQ(1234, profile.port);
  EXPECT_EQ((std::vector<unsigned char>{'a', '/', 'b'}), profile.objectKey);
  EXPECT_EQ(0, profile.minor);
  // The brackets around an IPv6 host are stripped, and with no port the default 2809 is used.
  ASSERT_TRUE(OBIor::fromString("corbaloc:iiop:1.2@[::1]/k").iiopProfile(profile));
  EXPECT_EQ("::1", profile.host);
  EXPECT_EQ(2809, profile.port);
  EXPECT_EQ(2, profile.minor);
  // Comma-separated addresses become one profile each.
  EXPECT_EQ(2u, OBIor::fromString("corbaloc::a:1,:b:2/k").profiles.size());
}

TEST(NorvexIor, TextThatIsNoReferenceRaisesBadParam) {
  // Covers empty or too-short IOR text, non-hex digits, a non-corbaloc URL, the rir form, a port
  // above 65535, broken percent escapes, a bad version and an address with no object key.
  for (const char* text : {"", "IOR:", "IOR:0", "IOR:zz", "IOR:00", "IOR:0100000005", "http://example/",
                           "corbaloc:rir:/NameService", "corbaloc::host:99999/key", "corbaloc::host/k%zz",
                           "corbaloc::host/k%4", "corbaloc:iiop:1.x@host/key", "corbaloc::host:12"}) {
    SCOPED_TRACE(text);
    // The result is wrapped in a _var so that if no exception is thrown, the returned object is
    // still released.
    EXPECT_THROW(CORBA_Object_var(CORBA_ORB::string_to_object(text)), CORBA_BAD_PARAM);
  }
}

}  // namespace
