// tc_check: checks type-code texts against omniidl's type codes.
//
//   tc_check FILE [--require-all | --expect-differ]
//
// FILE has one type code a line, "<name> <hex>" (blank lines and lines that
// start with "#" are skipped). <hex> is the lowercase hex of a CDR
// encapsulation holding the type code, as the project's type-code constants
// keep them; <name> is the type's scoped name ("ASFTypes::UTF8String",
// "ASFTypes::EntityHome::EntityNotAvailable") or, for an unnamed sequence
// type, "sequence<" + the element's scoped name + ">" ("sequence<long>",
// "sequence<Object>", "sequence<OVVSKServer::Blob>").
//
// Each text is read by omniORB and compared with equal() (not byte by byte:
// an ORB may encode one type code in several ways) with the type code omniidl
// generated for the same name from the project's IDL files. Every one of the
// 94 type codes of the four modules is known here.
//
//   --require-all    every known type code must be in FILE, too
//   --expect-differ  every line must fail: decode badly, name an unknown type or
//                    differ (a self-test: proves that differences are seen)
//
// Exit status 0 when every line is as expected, 1 otherwise, 2 for a bad call.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ASFTypes.hh"
#include "CosTrading.hh"
#include "OVVSKServer.hh"
#include "ci.hh"

namespace {

using TypeCodes = std::map<std::string, CORBA::TypeCode_var>;

// omniidl's type codes by name. An unnamed sequence type is the content of
// the typedef that declares it.
TypeCodes known_type_codes() {
  TypeCodes t;
#define NAMED(scope, name) t[#scope "::" #name] = CORBA::TypeCode::_duplicate(scope::_tc_##name)
  NAMED(ci, ciobject);
  NAMED(ci, LongSeq);
  NAMED(ci, AuthObjIds);
  NAMED(ci, AuthObjIdsSeq);
  NAMED(ci, SATransPassport);
  NAMED(ci, SATransInfo);
  NAMED(ci, StringSeq);
  NAMED(ci, SACorbaExceptionMsg);
  NAMED(ci, SACorbaExceptionMsgSeq);
  NAMED(ci, SACorbaSubsystemException);
  t["sequence<long>"] = ci::_tc_LongSeq->content_type();
  t["sequence<ci::AuthObjIds>"] = ci::_tc_AuthObjIdsSeq->content_type();
  t["sequence<ci::SACorbaExceptionMsg>"] = ci::_tc_SACorbaExceptionMsgSeq->content_type();

  NAMED(ASFTypes, UTF8String);
  NAMED(ASFTypes, UTF8StringSeq);
  NAMED(ASFTypes, UTF8StringSeqSeq);
  NAMED(ASFTypes, EntityId);
  NAMED(ASFTypes, ProcessLoad);
  NAMED(ASFTypes, LoadState);
  NAMED(ASFTypes, DeprecatedMethod);
  NAMED(ASFTypes, MethodNotImplemented);
  NAMED(ASFTypes, ObjectInfos);
  NAMED(ASFTypes, AbstractObject);
  NAMED(ASFTypes, TransientObject);
  NAMED(ASFTypes, PersistentObject);
  NAMED(ASFTypes, Service);
  NAMED(ASFTypes, Entity);
  NAMED(ASFTypes, Talky);
  NAMED(ASFTypes, EntityHome);
  NAMED(ASFTypes::EntityHome, EntityNotAvailable);
  NAMED(ASFTypes::EntityHome, NotHostedEntity);
  NAMED(ASFTypes::EntityHome, NotExposedEntity);
  NAMED(ASFTypes, ObjectSeq);
  NAMED(ASFTypes, IntraService);
  NAMED(ASFTypes, IntraServiceSeq);
  NAMED(ASFTypes, TalkyId);
  NAMED(ASFTypes, TalkyHomeId);
  NAMED(ASFTypes, NamedTalkyRepoIds);
  NAMED(ASFTypes, TalkyNotAvailable);
  NAMED(ASFTypes, TalkyNotRemoved);
  NAMED(ASFTypes, TalkyHome);
  NAMED(ASFTypes, NamedTalky);
  NAMED(ASFTypes::Chunking, BinaryData);
  NAMED(ASFTypes::Chunking, BinaryDataChunk);
  NAMED(ASFTypes::Chunking, BinaryDataChunks);
  NAMED(ASFTypes::Chunking, BinaryDataContainer);
  NAMED(ASFTypes::Chunking, PushedBinaryDataHandler);
  t["sequence<ASFTypes::UTF8String>"] = ASFTypes::_tc_UTF8StringSeq->content_type();
  t["sequence<ASFTypes::UTF8StringSeq>"] = ASFTypes::_tc_UTF8StringSeqSeq->content_type();
  t["sequence<Object>"] = ASFTypes::_tc_ObjectSeq->content_type();
  t["sequence<ASFTypes::IntraService>"] = ASFTypes::_tc_IntraServiceSeq->content_type();

  NAMED(CosTrading, Istring);
  NAMED(CosTrading, TypeRepository);
  NAMED(CosTrading, PropertyName);
  NAMED(CosTrading, PropertyNameSeq);
  NAMED(CosTrading, PropertyValue);
  NAMED(CosTrading, Property);
  NAMED(CosTrading, PropertySeq);
  NAMED(CosTrading, Offer);
  NAMED(CosTrading, OfferSeq);
  NAMED(CosTrading, OfferId);
  NAMED(CosTrading, OfferIdSeq);
  NAMED(CosTrading, ServiceTypeName);
  NAMED(CosTrading, Constraint);
  NAMED(CosTrading, FollowOption);
  NAMED(CosTrading, LinkName);
  NAMED(CosTrading, LinkNameSeq);
  NAMED(CosTrading, TraderName);
  NAMED(CosTrading, PolicyName);
  NAMED(CosTrading, PolicyNameSeq);
  NAMED(CosTrading, PolicyValue);
  NAMED(CosTrading, Policy);
  NAMED(CosTrading, PolicySeq);
  t["sequence<CosTrading::Property>"] = CosTrading::_tc_PropertySeq->content_type();
  t["sequence<CosTrading::Offer>"] = CosTrading::_tc_OfferSeq->content_type();
  t["sequence<CosTrading::Policy>"] = CosTrading::_tc_PolicySeq->content_type();

  NAMED(OVVSKServer, blob_type);
  NAMED(OVVSKServer, Blob);
  NAMED(OVVSKServer, BlobSeq);
  NAMED(OVVSKServer, TokenMode);
  NAMED(OVVSKServer, CancelMode);
  NAMED(OVVSKServer, CategoriesAndDocumentsMode);
  NAMED(OVVSKServer, DrillMode);
  NAMED(OVVSKServer, DocType);
  NAMED(OVVSKServer, GetPagesMode);
  NAMED(OVVSKServer, FormulaQualif);
  NAMED(OVVSKServer, SaveDocType);
  NAMED(OVVSKServer, DPOutputFormat);
  NAMED(OVVSKServer, MessageType);
  NAMED(OVVSKServer, RequestStatusInfos);
  NAMED(OVVSKServer, SendMessageType);
  NAMED(OVVSKServer, SendMessageResult);
  NAMED(OVVSKServer, OVVSK);
  t["sequence<OVVSKServer::Blob>"] = OVVSKServer::_tc_BlobSeq->content_type();
#undef NAMED
  return t;
}

bool decode_hex(const std::string& text, std::vector<CORBA::Octet>& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
      return false;
    }
    bytes.push_back(static_cast<CORBA::Octet>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return true;
}

// Compares one line; returns "" when the text is omniidl's type code, else why not.
std::string compare(const TypeCodes& known, const std::string& name, const std::string& hex) {
  const auto expected = known.find(name);
  if (expected == known.end()) return "no type of that name";
  std::vector<CORBA::Octet> bytes;
  if (!decode_hex(hex, bytes) || bytes.empty()) return "not hex";
  try {
    cdrEncapsulationStream stream(bytes.data(), static_cast<CORBA::ULong>(bytes.size()));
    CORBA::TypeCode_var decoded = CORBA::TypeCode::unmarshalTypeCode(stream);
    if (stream.checkInputOverrun(1, 1)) return "bytes left over after the type code";
    if (!expected->second->equal(decoded.in())) return "differs from omniidl's type code";
  } catch (const CORBA::SystemException& error) {
    return std::string("does not decode: ") + error._name();
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: tc_check FILE [--require-all | --expect-differ]\n";
    return 2;
  }
  const std::string mode = argc == 3 ? argv[2] : "";
  if (!mode.empty() && mode != "--require-all" && mode != "--expect-differ") {
    std::cerr << "tc_check: unknown option " << mode << "\n";
    return 2;
  }
  const bool expect_differ = mode == "--expect-differ";
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "tc_check: cannot read " << argv[1] << "\n";
    return 2;
  }

  setenv("OMNIORB_CONFIG", "/dev/null", 1);
  int orb_argc = 1;
  CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, argv);
  const TypeCodes known = known_type_codes();

  std::set<std::string> seen;
  int lines = 0;
  int unexpected = 0;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    const std::string hex = blank == std::string::npos ? "" : line.substr(blank + 1);
    ++lines;
    seen.insert(name);
    const std::string problem = compare(known, name, hex);
    if (problem.empty() == expect_differ) {
      ++unexpected;
      std::cout << argv[1] << ":" << number << ": " << name << ": "
                << (expect_differ ? "equal, but expected to differ" : problem) << "\n";
    }
  }
  if (mode == "--require-all") {
    for (const auto& type_code : known) {
      if (seen.count(type_code.first) == 0) {
        ++unexpected;
        std::cout << argv[1] << ": no line for " << type_code.first << "\n";
      }
    }
  }
  std::cout << "tc_check: " << lines << " type codes read, " << unexpected << " not as expected ("
            << known.size() << " known)" << std::endl;
  orb->destroy();
  return unexpected == 0 && lines > 0 ? 0 : 1;
}
