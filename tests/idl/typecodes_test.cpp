// The 94 type-code constants: each text is lowercase hex of a little-endian
// encapsulation, decodes to the type code the IDL gives (kinds, repository
// ids, names, members, labels, typedef layering, no indirections), and is
// what encoding that type code again gives.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ASFTypes/ASFTypes.h"
#include "CosTrading/CosTrading.h"
#include "typecode_table.h"

namespace idl_test {
namespace {

// The expected shape of a type code.
struct Shape {
  // Kinds without a repository id or name, such as basic types and sequences, leave id and name
  // empty; ExpectShape compares them only for objref, alias, struct, except and enum.
  CORBA_TCKind kind = CORBA_tk_null;
  std::string id;
  std::string name;
  // Kept in IDL order: ExpectShape pairs entry i with the type code's member i, so a reordered
  // list fails on the member names.
  std::vector<std::pair<std::string, Shape>> members;  // struct, exception
  // Also in IDL order, compared by position with the type code's member names.
  std::vector<std::string> labels;                     // enum
  // Held by shared pointer so a Shape can nest a Shape of its own type, and a copied Shape shares
  // its content instead of duplicating it.
  std::shared_ptr<Shape> content;                      // alias, sequence
};

// A shape with only a kind, used for primitive types and as the start of every other builder.
Shape Basic(CORBA_TCKind kind) {
  Shape s;
  s.kind = kind;
  return s;
}
Shape Named(CORBA_TCKind kind, std::string id, std::string name) {
  Shape s = Basic(kind);
  s.id = std::move(id);
  s.name = std::move(name);
  return s;
}
// An unnamed sequence: only its element is recorded, and ExpectShape also requires its bound to be
// 0, that is, unbounded.
Shape Sequence(Shape element) {
  Shape s = Basic(CORBA_tk_sequence);
  s.content = std::make_shared<Shape>(std::move(element));
  return s;
}
// A typedef: named and layered over `content`, which may itself be an alias, as with CosTrading's
// PropertyName over Istring over string.
Shape Alias(std::string id, std::string name, Shape content) {
  Shape s = Named(CORBA_tk_alias, std::move(id), std::move(name));
  s.content = std::make_shared<Shape>(std::move(content));
  return s;
}
// The kind parameter lets Except reuse this builder, because struct and exception type codes are
// checked the same way.
Shape Struct(std::string id, std::string name, std::vector<std::pair<std::string, Shape>> members,
             CORBA_TCKind kind = CORBA_tk_struct) {
  Shape s = Named(kind, std::move(id), std::move(name));
  s.members = std::move(members);
  return s;
}
// Members default to none, for exceptions such as TalkyNotAvailable that have no fields.
Shape Except(std::string id, std::string name, std::vector<std::pair<std::string, Shape>> members = {}) {
  return Struct(std::move(id), std::move(name), std::move(members), CORBA_tk_except);
}
Shape Enum(std::string id, std::string name, std::vector<std::string> labels) {
  Shape s = Named(CORBA_tk_enum, std::move(id), std::move(name));
  s.labels = std::move(labels);
  return s;
}
// An object reference type code carries only its id and name, so nothing else is set.
Shape Interface(std::string id, std::string name) {
  return Named(CORBA_tk_objref, std::move(id), std::move(name));
}

// Recursive check. `where` grows with each level, for example "ci::AuthObjIds.objectIds/content",
// so a failure names the nested part. An ASSERT returns only from the current call, so a failed
// member stops that member's check while its parent goes on with the next member.
void ExpectShape(const Shape& expected, CORBA_TypeCode_ptr tc, const std::string& where) {
  SCOPED_TRACE(where);
  // Checked before any dereference of tc.
  ASSERT_NE(nullptr, tc);
  // A kind mismatch ends this level, because every later check depends on the kind.
  ASSERT_EQ(expected.kind, tc->kind());
  switch (expected.kind) {
    case CORBA_tk_objref:
    case CORBA_tk_alias:
    case CORBA_tk_struct:
    case CORBA_tk_except:
    case CORBA_tk_enum:
      EXPECT_EQ(expected.id, tc->id());
      EXPECT_EQ(expected.name, tc->name());
      break;
    default:
      break;
  }
  // The count is asserted first, so indexing expected.members[i] stays in range.
  if (expected.kind == CORBA_tk_struct || expected.kind == CORBA_tk_except) {
    ASSERT_EQ(expected.members.size(), tc->member_count());
    for (CORBA_ULong i = 0; i < tc->member_count(); ++i) {
      EXPECT_EQ(expected.members[i].first, tc->member_name(i));
      ExpectShape(expected.members[i].second, tc->member_type(i), where + "." + expected.members[i].first);
    }
  }
  if (expected.kind == CORBA_tk_enum) {
    ASSERT_EQ(expected.labels.size(), tc->member_count());
    for (CORBA_ULong i = 0; i < tc->member_count(); ++i) {
      EXPECT_EQ(expected.labels[i], tc->member_name(i));
    }
  }
  // Every string and sequence in these IDLs is unbounded, which a type code records as length 0.
  if (expected.kind == CORBA_tk_sequence || expected.kind == CORBA_tk_string) {
    EXPECT_EQ(0u, tc->length());
  }
  // Only alias and sequence shapes have content, and the check descends into the type code's
  // content type.
  if (expected.content) ExpectShape(*expected.content, tc->content_type(), where + "/content");
}

// Repository id builders: Asf("UTF8String") gives "IDL:ASFTypes/UTF8String:1.0". A nested type
// passes its scope in the name, as in "Chunking/BinaryData".
std::string Asf(const std::string& name) { return "IDL:ASFTypes/" + name + ":1.0"; }
std::string Ci(const std::string& name) { return "IDL:ov.zq/ci/" + name + ":1.0"; }
std::string Trading(const std::string& name) { return "IDL:CosTrading/" + name + ":1.0"; }
// The OVVSKServer prefix comes from the build macro rather than a literal, so this test follows
// whatever prefix the IDL was compiled with.
std::string Vsk(const std::string& name) {
  return std::string("IDL:") + TESSARAN_VSK_PREFIX + "/OVVSKServer/" + name + ":1.0";
}

// Keyed by the same names that AllTypeCodes gives. Shared shapes are built first and then reused
// as members, so a member declared with a typedef is expected as that alias and not as the type
// underneath.
std::map<std::string, Shape> ExpectedShapes() {
  const Shape octet = Basic(CORBA_tk_octet);
  const Shape longType = Basic(CORBA_tk_long);
  const Shape ulong = Basic(CORBA_tk_ulong);
  const Shape boolean = Basic(CORBA_tk_boolean);
  const Shape string = Basic(CORBA_tk_string);
  const Shape any = Basic(CORBA_tk_any);
  // The CORBA Object reference type, used for sequence<Object>, ObjectSeq, TypeRepository and
  // Offer's reference member.
  const Shape object = Interface("IDL:omg.org/CORBA/Object:1.0", "Object");
  std::map<std::string, Shape> s;

  // ci
  const Shape longSeq = Alias(Ci("LongSeq"), "LongSeq", Sequence(longType));
  // objectIds is expected as the LongSeq alias, not as a bare sequence<long>, which checks the
  // typedef layering.
  const Shape authObjIds = Struct(Ci("AuthObjIds"), "AuthObjIds",
                                  {{"sourceId", longType}, {"bSourceAuth", boolean}, {"objectIds", longSeq}});
  const Shape stringSeq = Alias(Ci("StringSeq"), "StringSeq", Sequence(string));
  const Shape exceptionMsg = Struct(Ci("SACorbaExceptionMsg"), "SACorbaExceptionMsg",
                                    {{"m_msgID", longType}, {"m_paramValues", stringSeq}});
  const Shape exceptionMsgSeq =
      Alias(Ci("SACorbaExceptionMsgSeq"), "SACorbaExceptionMsgSeq", Sequence(exceptionMsg));
  s["ci::ciobject"] = Interface(Ci("ciobject"), "ciobject");
  s["ci::LongSeq"] = longSeq;
  s["ci::AuthObjIds"] = authObjIds;
  s["ci::AuthObjIdsSeq"] = Alias(Ci("AuthObjIdsSeq"), "AuthObjIdsSeq", Sequence(authObjIds));
  s["ci::SATransPassport"] = Struct(Ci("SATransPassport"), "SATransPassport",
                                    {{"transID", longType},
                                     {"transDate", string},
                                     {"identifier", string},
                                     {"userName", string},
                                     {"cookie", string}});
  s["ci::SATransInfo"] =
      Struct(Ci("SATransInfo"), "SATransInfo", {{"transID", longType}, {"transDate", string}});
  s["ci::StringSeq"] = stringSeq;
  s["ci::SACorbaExceptionMsg"] = exceptionMsg;
  s["ci::SACorbaExceptionMsgSeq"] = exceptionMsgSeq;
  s["ci::SACorbaSubsystemException"] = Except(Ci("SACorbaSubsystemException"), "SACorbaSubsystemException",
                                              {{"m_subsystemID", longType},
                                               {"m_msgs", exceptionMsgSeq},
                                               {"m_nonLocalisedText", string},
                                               {"m_fileLineText", string},
                                               {"m_typeName", string},
                                               {"m_defaultTypeNameID", longType}});
  // Unnamed sequence types are keyed by their element type, matching the table's naming.
  s["sequence<long>"] = Sequence(longType);
  s["sequence<ci::AuthObjIds>"] = Sequence(authObjIds);
  s["sequence<ci::SACorbaExceptionMsg>"] = Sequence(exceptionMsg);

  // ASFTypes
  const Shape utf8 = Alias(Asf("UTF8String"), "UTF8String", Sequence(octet));
  const Shape utf8Seq = Alias(Asf("UTF8StringSeq"), "UTF8StringSeq", Sequence(utf8));
  // Only the member list of this shape is used, shared by the two exceptions below, so its empty
  // id and name are never compared.
  const Shape messages = Struct("", "", {{"method", string}, {"description", string}});
  const Shape intraService = Interface(Asf("IntraService"), "IntraService");
  // A nested type: the id carries the "Chunking/" scope while the name is the bare "BinaryData".
  const Shape binaryData = Alias(Asf("Chunking/BinaryData"), "BinaryData", Sequence(octet));
  const Shape chunks = Interface(Asf("Chunking/BinaryDataChunks"), "BinaryDataChunks");
  s["ASFTypes::UTF8String"] = utf8;
  s["ASFTypes::UTF8StringSeq"] = utf8Seq;
  s["ASFTypes::UTF8StringSeqSeq"] = Alias(Asf("UTF8StringSeqSeq"), "UTF8StringSeqSeq", Sequence(utf8Seq));
  s["ASFTypes::EntityId"] = Alias(Asf("EntityId"), "EntityId", Sequence(octet));
  s["ASFTypes::ProcessLoad"] = Alias(Asf("ProcessLoad"), "ProcessLoad", Basic(CORBA_tk_float));
  s["ASFTypes::LoadState"] = Alias(Asf("LoadState"), "LoadState", boolean);
  s["ASFTypes::DeprecatedMethod"] = Except(Asf("DeprecatedMethod"), "DeprecatedMethod", messages.members);
  s["ASFTypes::MethodNotImplemented"] =
      Except(Asf("MethodNotImplemented"), "MethodNotImplemented", messages.members);
  s["ASFTypes::ObjectInfos"] =
      Struct(Asf("ObjectInfos"), "ObjectInfos",
             {{"hostName", string}, {"platformId", string}, {"processId", ulong}, {"objectIOR", string}});
  // Interfaces with no nested path, each with id "IDL:ASFTypes/<name>:1.0" and name <name>.
  for (const char* name : {"AbstractObject", "TransientObject", "PersistentObject", "Service", "Entity",
                           "Talky", "EntityHome", "IntraService", "TalkyHome", "NamedTalky"}) {
    s[std::string("ASFTypes::") + name] = Interface(Asf(name), name);
  }
  for (const char* name : {"EntityNotAvailable", "NotHostedEntity", "NotExposedEntity"}) {
    // Exceptions nested in EntityHome, for example id
    // "IDL:ASFTypes/EntityHome/EntityNotAvailable:1.0" with name "EntityNotAvailable".
    s[std::string("ASFTypes::EntityHome::") + name] = Except(Asf(std::string("EntityHome/") + name), name);
  }
  s["ASFTypes::ObjectSeq"] = Alias(Asf("ObjectSeq"), "ObjectSeq", Sequence(object));
  s["ASFTypes::IntraServiceSeq"] = Alias(Asf("IntraServiceSeq"), "IntraServiceSeq", Sequence(intraService));
  s["ASFTypes::TalkyId"] = Alias(Asf("TalkyId"), "TalkyId", string);
  s["ASFTypes::TalkyHomeId"] = Alias(Asf("TalkyHomeId"), "TalkyHomeId", string);
  s["ASFTypes::NamedTalkyRepoIds"] = Alias(Asf("NamedTalkyRepoIds"), "NamedTalkyRepoIds", Sequence(string));
  s["ASFTypes::TalkyNotAvailable"] = Except(Asf("TalkyNotAvailable"), "TalkyNotAvailable");
  s["ASFTypes::TalkyNotRemoved"] = Except(Asf("TalkyNotRemoved"), "TalkyNotRemoved");
  s["ASFTypes::Chunking::BinaryData"] = binaryData;
  const Shape chunk = Struct(Asf("Chunking/BinaryDataChunk"), "BinaryDataChunk",
                             {{"data", binaryData}, {"hasNext", boolean}});
  s["ASFTypes::Chunking::BinaryDataChunk"] = chunk;
  s["ASFTypes::Chunking::BinaryDataChunks"] = chunks;
  s["ASFTypes::Chunking::BinaryDataContainer"] =
      Struct(Asf("Chunking/BinaryDataContainer"), "BinaryDataContainer",
             {{"error", longType}, {"rawData", binaryData}, {"chunks", chunks}});
  s["ASFTypes::Chunking::PushedBinaryDataHandler"] =
      Interface(Asf("Chunking/PushedBinaryDataHandler"), "PushedBinaryDataHandler");
  s["sequence<ASFTypes::UTF8String>"] = Sequence(utf8);
  s["sequence<ASFTypes::UTF8StringSeq>"] = Sequence(utf8Seq);
  s["sequence<Object>"] = Sequence(object);
  s["sequence<ASFTypes::IntraService>"] = Sequence(intraService);

  // CosTrading
  const Shape istring = Alias(Trading("Istring"), "Istring", string);
  // Two typedef layers: ExpectShape follows PropertyName to Istring and then to tk_string.
  const Shape propertyName = Alias(Trading("PropertyName"), "PropertyName", istring);
  const Shape propertyValue = Alias(Trading("PropertyValue"), "PropertyValue", any);
  const Shape property =
      Struct(Trading("Property"), "Property", {{"name", propertyName}, {"value", propertyValue}});
  const Shape propertySeq = Alias(Trading("PropertySeq"), "PropertySeq", Sequence(property));
  const Shape offer = Struct(Trading("Offer"), "Offer", {{"reference", object}, {"properties", propertySeq}});
  const Shape linkName = Alias(Trading("LinkName"), "LinkName", istring);
  const Shape linkNameSeq = Alias(Trading("LinkNameSeq"), "LinkNameSeq", Sequence(linkName));
  const Shape policyName = Alias(Trading("PolicyName"), "PolicyName", string);
  const Shape policyValue = Alias(Trading("PolicyValue"), "PolicyValue", any);
  const Shape policy = Struct(Trading("Policy"), "Policy", {{"name", policyName}, {"value", policyValue}});
  const Shape offerId = Alias(Trading("OfferId"), "OfferId", string);
  s["CosTrading::Istring"] = istring;
  s["CosTrading::TypeRepository"] = Alias(Trading("TypeRepository"), "TypeRepository", object);
  s["CosTrading::PropertyName"] = propertyName;
  s["CosTrading::PropertyNameSeq"] =
      Alias(Trading("PropertyNameSeq"), "PropertyNameSeq", Sequence(propertyName));
  s["CosTrading::PropertyValue"] = propertyValue;
  s["CosTrading::Property"] = property;
  s["CosTrading::PropertySeq"] = propertySeq;
  s["CosTrading::Offer"] = offer;
  s["CosTrading::OfferSeq"] = Alias(Trading("OfferSeq"), "OfferSeq", Sequence(offer));
  s["CosTrading::OfferId"] = offerId;
  s["CosTrading::OfferIdSeq"] = Alias(Trading("OfferIdSeq"), "OfferIdSeq", Sequence(offerId));
  s["CosTrading::ServiceTypeName"] = Alias(Trading("ServiceTypeName"), "ServiceTypeName", istring);
  s["CosTrading::Constraint"] = Alias(Trading("Constraint"), "Constraint", istring);
  s["CosTrading::FollowOption"] =
      Enum(Trading("FollowOption"), "FollowOption", {"local_only", "if_no_local", "always"});
  s["CosTrading::LinkName"] = linkName;
  s["CosTrading::LinkNameSeq"] = linkNameSeq;
  // Three layers: TraderName to LinkNameSeq, then to an unnamed sequence of LinkName, then to
  // Istring, then to string.
  s["CosTrading::TraderName"] = Alias(Trading("TraderName"), "TraderName", linkNameSeq);
  s["CosTrading::PolicyName"] = policyName;
  s["CosTrading::PolicyNameSeq"] = Alias(Trading("PolicyNameSeq"), "PolicyNameSeq", Sequence(policyName));
  s["CosTrading::PolicyValue"] = policyValue;
  s["CosTrading::Policy"] = policy;
  s["CosTrading::PolicySeq"] = Alias(Trading("PolicySeq"), "PolicySeq", Sequence(policy));
  s["sequence<CosTrading::Property>"] = Sequence(property);
  s["sequence<CosTrading::Offer>"] = Sequence(offer);
  s["sequence<CosTrading::Policy>"] = Sequence(policy);

  // OVVSKServer
  const Shape blobType = Alias(Vsk("blob_type"), "blob_type", Sequence(octet));
  // mimeType uses ASFTypes' UTF8String alias, a type from another module, which is checked with
  // that module's id.
  const Shape blob = Struct(Vsk("Blob"), "Blob", {{"mimeType", utf8}, {"blobContent", blobType}});
  s["OVVSKServer::blob_type"] = blobType;
  s["OVVSKServer::Blob"] = blob;
  s["OVVSKServer::BlobSeq"] = Alias(Vsk("BlobSeq"), "BlobSeq", Sequence(blob));
  s["OVVSKServer::TokenMode"] =
      Enum(Vsk("TokenMode"), "TokenMode", {"TM_MEMORY", "TM_PERSISTENT", "TM_FORCE_PERSISTENT"});
  s["OVVSKServer::CancelMode"] = Enum(Vsk("CancelMode"), "CancelMode",
                                      {"CM_PARTIAL", "CM_DISCARD", "CM_RESTORE", "CM_PARTIAL_NOCOMMIT"});
  s["OVVSKServer::DrillMode"] =
      Enum(Vsk("DrillMode"), "DrillMode", {"DM_ON", "DM_ON_WITHOUT_COPY", "DM_OFF"});
  s["OVVSKServer::GetPagesMode"] = Enum(Vsk("GetPagesMode"), "GetPagesMode", {"GPM_NORMAL", "GPM_DRILL"});
  s["OVVSKServer::SaveDocType"] =
      Enum(Vsk("SaveDocType"), "SaveDocType", {"SDT_VSKDocument", "SDT_VSKTestXml"});
  s["OVVSKServer::DPOutputFormat"] = Enum(Vsk("DPOutputFormat"), "DPOutputFormat", {"DP_VSK", "DP_FC"});
  // Each of these is a typedef of unsigned long.
  for (const char* name : {"CategoriesAndDocumentsMode", "DocType", "FormulaQualif", "MessageType",
                           "RequestStatusInfos", "SendMessageType", "SendMessageResult"}) {
    s[std::string("OVVSKServer::") + name] = Alias(Vsk(name), name, ulong);
  }
  s["OVVSKServer::OVVSK"] = Interface(Vsk("OVVSK"), "OVVSK");
  s["sequence<OVVSKServer::Blob>"] = Sequence(blob);
  return s;
}

// The expected boundaries are: entries 0 to 12 are ci (13); 13 to 46 are ASFTypes' named types
// (34); 47 to 68 are CosTrading's (22); 69 to 75 are the seven unnamed sequences of that
// compilation; 76 to 93 are OVVSKServer (18).
TEST(IdlTypeCodes, ThereAre94InTheirModulesOrder) {
  const std::vector<TypeCodeEntry>& all = AllTypeCodes();
  ASSERT_EQ(94u, all.size());
  std::set<std::string> names;
  for (const TypeCodeEntry& entry : all) names.insert(entry.name);
  // 94 distinct names proves there are no duplicates, so each lookup in the next test finds
  // exactly one shape.
  EXPECT_EQ(94u, names.size());
  EXPECT_EQ("ci::ciobject", all[0].name);
  EXPECT_EQ("sequence<ci::SACorbaExceptionMsg>", all[12].name);
  EXPECT_EQ("ASFTypes::UTF8String", all[13].name);
  EXPECT_EQ("CosTrading::Istring", all[47].name);
  EXPECT_EQ("sequence<ASFTypes::UTF8String>", all[69].name);
  EXPECT_EQ("OVVSKServer::blob_type", all[76].name);
  EXPECT_EQ("sequence<OVVSKServer::Blob>", all[93].name);
}

TEST(IdlTypeCodes, EachTextDecodesToTheTypeCodeOfItsIdl) {
  const std::map<std::string, Shape> shapes = ExpectedShapes();
  // A map of 94 together with 94 successful lookups means every table entry has its own expected
  // shape.
  ASSERT_EQ(94u, shapes.size());
  for (const TypeCodeEntry& entry : AllTypeCodes()) {
    const std::string text = entry.constant->text();
    // Only lowercase hex digits are accepted, so an uppercase digit fails.
    EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789abcdef")) << entry.name;
    // CDR encapsulation: octet 0 is the byte-order flag (1 means little-endian), and octets 1 to 3
    // pad to the kind at octet 4.
    EXPECT_EQ(0u, text.compare(0, 8, "01000000")) << entry.name << ": a little-endian encapsulation";
    const auto shape = shapes.find(entry.name);
    ASSERT_NE(shapes.end(), shape) << entry.name;
    // Converting the constant yields its type code; the concurrency test below exercises this same
    // conversion.
    const CORBA_TypeCode_ptr tc = *entry.constant;
    ExpectShape(shape->second, tc, entry.name);
    // The text is little-endian, so the re-encoded hex can match it byte for byte only on a
    // little-endian host; on other hosts the comparison is skipped.
    if (OBHostIsLittleEndian()) {
      EXPECT_EQ(text, tc->_OB_toHex()) << entry.name;
    }
  }
}

// Pins the exact text of one constant independently of the decoder. An encoder change that still
// round-trips through the decoder would fail here.
TEST(IdlTypeCodes, TheGoldenUtf8StringText) {
  EXPECT_STREQ(
      "010000001500000048000000010000001c00000049444c3a41534654797065732f55544638537472696e673a312e30000b0000"
      "00"
      "55544638537472696e670000130000000c000000010000000a00000000000000",
      ASFTypes__tc_UTF8String.text());
}

// Eight threads convert the same constant at once. They must all get the same pointer, which holds
// only if the type code is built once and shared.
TEST(IdlTypeCodes, AConstantBuildsItsTypeCodeOnceUnderConcurrentFirstUse) {
  std::vector<CORBA_TypeCode_ptr> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // `seen` is captured by reference, and each thread writes only its own slot, so the threads
    // never write the same element.
    threads.emplace_back([&seen, i] { seen[i] = CosTrading__tc_OfferSeq; });
  }
  // Joined before reading, so every slot has been written.
  for (std::thread& t : threads) t.join();
  for (CORBA_TypeCode_ptr tc : seen) EXPECT_EQ(seen[0], tc);
}

}  // namespace
}  // namespace idl_test
