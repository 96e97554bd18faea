// report_peer_probe [1.2|1.0]: calls the report peer through omniORB with the
// given GIOP version and checks the answers, the faults and the call log, so
// the peer is known to be right before the project's own ORB talks to it.
// Prints one line per failed check; exits 0 when every check passed.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "ASFTypes.hh"
#include "OVVSKServer.hh"
#include "support/report_peer_fixture.h"

namespace {

using tessaran_test::ReportPeer;

// Counted by check(); main turns any failures into exit status 1.
int g_failures = 0;

// Keeps going after a failure, so one run reports every failed check.
void check(bool ok, const std::string& what) {
  if (!ok) {
    ++g_failures;
    std::cout << "FAILED: " << what << std::endl;
  }
}

// Copies the bytes one by one into an octet sequence; an empty string gives length 0.
ASFTypes::UTF8String octets(const std::string& text) {
  ASFTypes::UTF8String sequence;
  sequence.length(static_cast<CORBA::ULong>(text.size()));
  for (CORBA::ULong i = 0; i < sequence.length(); ++i) sequence[i] = static_cast<CORBA::Octet>(text[i]);
  return sequence;
}

template <typename Octets>  // each typedef of an octet sequence is a class of its own
std::string text(const Octets& sequence) {
  return std::string(reinterpret_cast<const char*>(sequence.get_buffer()), sequence.length());
}

// Expected log lines are built with the fixture's own hex, so they spell octets the same way the
// peer's log does.
std::string hex(const std::string& bytes) { return ReportPeer::hex(bytes); }

// Checks one call's lines against the expected ones, in order.
void check_log(const std::vector<std::string>& got, const std::vector<std::string>& expected,
               const std::string& which) {
  // A wrong line count is reported once, and the shared prefix is still compared, so a missing
  // line shows the first lines that differ as well.
  check(got.size() == expected.size(),
        which + " log has " + std::to_string(got.size()) + " lines, not " + std::to_string(expected.size()));
  for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i) {
    check(got[i] == expected[i], which + " log line " + std::to_string(i + 1) + ":\n    got      " + got[i] +
                                     "\n    expected " + expected[i]);
  }
}

// Returning false stops omniORB from retrying a call after TRANSIENT; otherwise a retry would
// quietly use up the second scripted TRANSIENT and the ping loop would not see both.
CORBA::Boolean never_retry(void*, CORBA::ULong, const CORBA::TRANSIENT&) { return false; }

// Starts two peers: target is only the forward destination, so it comes first, since its IOR path
// goes into the main peer's script.
void probe(CORBA::ORB_ptr orb, const std::string& giop) {
  const bool giop12 = giop == "1.2";
  tessaran_test::ReportPeerOptions options;
  options.orb_options = {"-ORBmaxGIOPVersion", giop};
  ReportPeer target(options);

  // The same options, now with a script, start the main peer, so both peers use the same maximum
  // GIOP version.
  options.script =
      "# the probe's script\n"
      "initInstance reply 0 text:<ok attr=\"1\"/>\n"
      "closeInstance reply 7 text:closed badly\n"
      "closeInstance reply 0 empty\n"
      "getPages reply 0 gen:16M\n"
      "getBlobs reply 3\n"
      "getBlobs blob text/plain text:hello blob\n"
      "getBlobs blob application/octet-stream gen:300\n"
      "ping raise TRANSIENT 2 NO 5\n"
      "ping reply 0 hex:706f6e67\n"
      "getMap raise COMM_FAILURE 1 MAYBE 9\n"
      "getRequestStatus delay 20 1\n"
      "getRequestStatus reply 4294967295 text:busy\n"
      "getPpn value text:peer-a\n"
      "getProcessLoad value 0.5\n"
      "isObjectAvailable value false\n"
      "getEntityId value hex:00ff\n"
      "home.getEntityHomeName value text:home-a\n"
      "getDrillBar forward 1 " +
      std::string(giop12 ? "perm " : "temp ") + target.ior_path() + "\n";
  ReportPeer peer(options);

  CORBA::Object_var object = orb->string_to_object(peer.ior().c_str());
  OVVSKServer::OVVSK_var server = OVVSKServer::OVVSK::_narrow(object);
  check(!CORBA::is_nil(server), "narrow to OVVSK");
  // Every later check needs the reference, so there is nothing more to test without it.
  if (CORBA::is_nil(server)) return;

  check(!server->_is_a("IDL:ASFTypes/Service:1.0"), "a report server is no Service");

  ASFTypes::UTF8String_var answer;
  const std::string user_info = "<USERINFO ORVIKSESSIONID=\"tok\"/>";
  check(server->initInstance(octets(user_info), answer.out()) == 0, "initInstance status");
  check(text(answer.in()) == "<ok attr=\"1\"/>", "initInstance answer");

  // The two scripted replies are used in turn: status 7 with text, then status 0 with an empty
  // answer.
  check(server->closeInstance(octets(""), answer.out()) == 7, "first closeInstance status");
  check(text(answer.in()) == "closed badly", "first closeInstance answer");
  check(server->closeInstance(octets(""), answer.out()) == 0, "second closeInstance status");
  check(answer->length() == 0, "second closeInstance answer is empty");

  check(server->getPages(octets("a"), octets(""), octets("xy"), octets("abc"), true, false,
                         OVVSKServer::GPM_DRILL, answer.out()) == 0,
        "getPages status");
  // A 16 MiB reply fits because main raises -ORBgiopMaxMsgSize to 128 MiB.
  check(text(answer.in()) == ReportPeer::generated_bytes(16 * 1024 * 1024), "getPages answer of 16 MiB");

  ASFTypes::UTF8StringSeq names;
  // The second element stays an empty string, which the log shows as nothing after the comma.
  names.length(2);
  names[0] = octets("x");
  OVVSKServer::BlobSeq_var blobs;
  check(server->getBlobs(octets("k"), names, blobs.out()) == 3, "getBlobs status");
  check(blobs->length() == 2, "getBlobs gives two blobs");
  if (blobs->length() == 2) {
    check(text(blobs[0].mimeType) == "text/plain" && text(blobs[0].blobContent) == "hello blob",
          "first blob");
    check(text(blobs[1].mimeType) == "application/octet-stream" &&
              text(blobs[1].blobContent) == ReportPeer::generated_bytes(300),
          "second blob");
  }

  // Both attempts must raise, since the fault count is 2; the third call then gets the reply.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      server->ping(octets("p"), octets(""), octets(""), answer.out());
      check(false, "ping attempt " + std::to_string(attempt) + " raises TRANSIENT");
    } catch (const CORBA::TRANSIENT& error) {
      check(error.minor() == 5 && error.completed() == CORBA::COMPLETED_NO,
            "TRANSIENT minor 5, COMPLETED_NO");
    }
  }
  check(server->ping(octets("p"), octets(""), octets(""), answer.out()) == 0 && text(answer.in()) == "pong",
        "ping answers once the faults are used");

  try {
    server->getMap(octets(""), octets(""), octets(""), 1, 2, answer.out());
    check(false, "getMap raises COMM_FAILURE");
  } catch (const CORBA::COMM_FAILURE& error) {
    check(error.minor() == 9 && error.completed() == CORBA::COMPLETED_MAYBE, "COMM_FAILURE minor 9, MAYBE");
  }

  // 0xffffffff is the largest ULong; the scripted 20 ms delay applies to this call only.
  check(server->getRequestStatus(octets(""), octets("d"), 0xffffffffu, answer.out()) == 0xffffffffu &&
            text(answer.in()) == "busy",
        "delayed getRequestStatus answers");

  // omniORB checks enumerations when it reads a request: a value outside one
  // is refused with MARSHAL before the call reaches the peer's code, and is
  // not logged. (3 is a valid C++ value of TokenMode, whose labels end at 2.)
  try {
    server->changeUserSettings(octets(""), octets(""), static_cast<OVVSKServer::TokenMode>(3), octets(""),
                               answer.out());
    check(false, "an enum value outside its enumeration is refused");
  } catch (const CORBA::MARSHAL&) {
  }

  // A oneway returns without waiting for the peer, so the check waits for the log to reach 12
  // lines: _is_a, initInstance, two closeInstance, getPages, getBlobs, three ping, getMap,
  // getRequestStatus and postMessage; changeUserSettings never reached the peer.
  server->postMessage(octets("hi"), 0xffffffffu, octets(""));
  check(peer.wait_for_calls(12).size() == 12, "the oneway postMessage arrives");

  check(std::string(CORBA::String_var(server->getPpn()).in()) == "peer-a", "getPpn value");
  // 0.5 is exact both as a double and as a float, so comparing for equality holds.
  check(server->getProcessLoad() == 0.5f, "getProcessLoad value");
  check(!server->isObjectAvailable(), "isObjectAvailable value");
  // No value line exists for isProcessOverloaded, so this checks the default.
  check(!server->isProcessOverloaded(), "isProcessOverloaded default");
  ASFTypes::EntityId_var entity_id = server->getEntityId();
  check(entity_id->length() == 2 && entity_id[0] == 0x00 && entity_id[1] == 0xff, "getEntityId value");
  ASFTypes::ObjectInfos_var infos = server->getObjectInfos();
  // The peer must report its own process id and the same IOR the fixture read.
  check(infos->processId == static_cast<CORBA::ULong>(peer.pid()) && peer.ior() == infos->objectIOR.in(),
        "getObjectInfos names the peer's process and object");

  // The home is a separate object with its own IOR, and its calls are logged with the "home."
  // prefix.
  CORBA::Object_var home_object = orb->string_to_object(peer.home_ior().c_str());
  ASFTypes::EntityHome_var home = ASFTypes::EntityHome::_narrow(home_object);
  check(!CORBA::is_nil(home), "narrow to EntityHome");
  if (!CORBA::is_nil(home)) {
    check(std::string(CORBA::String_var(home->getEntityHomeName()).in()) == "home-a", "getEntityHomeName");
    ASFTypes::EntityId id;
    id.length(2);
    id[0] = 1;
    id[1] = 2;
    // Neither home operation is scripted; the probe expects each to raise its own user exception.
    try {
      CORBA::Object_var entity = home->getEntityById(id);
      check(false, "getEntityById raises EntityNotAvailable");
    } catch (const ASFTypes::EntityHome::EntityNotAvailable&) {
    }
    try {
      home->exposeEntityId(ASFTypes::EntityId());
      check(false, "exposeEntityId raises NotHostedEntity");
    } catch (const ASFTypes::EntityHome::NotHostedEntity&) {
    }
  }

  // Last, since a forward moves the reference for the calls after it.
  check(server->getDrillBar(octets("f"), octets(""), octets(""), answer.out()) == 0 && answer->length() == 0,
        "forwarded getDrillBar answers from the other peer");
  // The target logs the forwarded call under its own name; the main peer also logs it, as the last
  // line of its log.
  check_log(target.wait_for_calls(1), {"getDrillBar in1=66 in2= in3="}, "forward target's");

  // The log is in call order and has no line for the refused changeUserSettings.
  check_log(peer.calls(),
            {
                "_is_a id=" + hex("IDL:ASFTypes/Service:1.0"),
                "initInstance userInfo=" + hex(user_info),
                "closeInstance in1=",
                "closeInstance in1=",
                "getPages in1=61 in2= in3=7879 in4=616263 in5=true in6=false in7=1",
                "getBlobs in1=6b in2=[2]78,",
                "ping in1=70 in2= in3=",
                "ping in1=70 in2= in3=",
                "ping in1=70 in2= in3=",
                "getMap in1= in2= in3= in4=1 in5=2",
                "getRequestStatus in1= in2=64 in3=4294967295",
                "postMessage in1=6869 in2=4294967295 in3=",
                "getPpn",
                "getProcessLoad",
                "isObjectAvailable",
                "isProcessOverloaded",
                "getEntityId",
                "getObjectInfos",
                "home.getEntityHomeName",
                "home.getEntityById id=0102",
                "home.exposeEntityId id=",
                "getDrillBar in1=66 in2= in3=",
            },
            "peer's");
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument the probe uses GIOP 1.2.
  const std::string giop = argc > 1 ? argv[1] : "1.2";
  if (giop != "1.2" && giop != "1.0") {
    std::cerr << "usage: report_peer_probe [1.2|1.0]\n";
    return 2;
  }
  // Exits 0 when the peer was not built, so a build without it still passes.
  if (!ReportPeer::available()) {
    std::cout << "the report peer was not built; nothing to probe\n";
    return 0;
  }
  // Points omniORB at an empty configuration so a system configuration file cannot change these
  // settings.
  setenv("OMNIORB_CONFIG", "/dev/null", 1);
  // The client timeout of 30000 ms makes a hung peer fail a call instead of blocking the probe.
  std::vector<std::string> arguments = {
      argv[0], "-ORBgiopMaxMsgSize", "134217728", "-ORBclientCallTimeOutPeriod",
      "30000", "-ORBmaxGIOPVersion", giop};
  std::vector<char*> orb_argv;
  // ORB_init takes char**, so each argument gives a writable pointer into its string; arguments
  // must outlive orb_argv.
  for (std::string& argument : arguments) orb_argv.push_back(&argument[0]);
  int orb_argc = static_cast<int>(orb_argv.size());
  // The null terminator is pushed after the count, so orb_argc does not include it.
  orb_argv.push_back(nullptr);

  try {
    CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, orb_argv.data());
    // Installed before probe makes its first call, so no call is ever retried.
    omniORB::installTransientExceptionHandler(nullptr, never_retry);
    probe(orb, giop);
    orb->destroy();
  } catch (const CORBA::Exception& error) {
    // An exception that escapes probe counts as one failure, so the exit status is 1.
    check(false, std::string("unexpected ") + error._name());
  } catch (const std::exception& error) {
    check(false, std::string("unexpected: ") + error.what());
  }
  std::cout << "report_peer_probe GIOP " << giop << ": "
            << (g_failures == 0 ? "all checks passed" : std::to_string(g_failures) + " checks failed")
            << std::endl;
  return g_failures == 0 ? 0 : 1;
}
