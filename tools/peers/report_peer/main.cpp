// report_peer: a test-only report server, built with omniORB from the
// project's own IDL files, that the project's ORB talks to in tests. The
// install ships it as bin/tessaran-report-server (bin/tessaran32-report-server
// for the 32-bit line) with the sample documents, for hosts to try the
// library against; it names itself in its messages as it was started.
//
// README
// ======
//
// Usage
//   report_peer --ior FILE --log FILE [--home-ior FILE] [--script FILE]
//               [--documents DIR] [--token-prefix TEXT] [--ready-fd N] [--close-idle]
//               [--lifetime SECONDS] [-ORB<option> VALUE]...
//
//   --ior FILE        where to write the report-server object's IOR (one line).
//   --home-ior FILE   where to write the EntityHome object's IOR.
//   --log FILE        the call log (created or truncated, mode 0600: it holds
//                     every call's bytes, logon tokens and passwords included).
//                     It must be a regular file of its own: a symbolic link
//                     (not followed), a device, a FIFO or a file with a second
//                     hard link is refused and left as it was.
//   --script FILE     the script (below); without one every call gets the defaults.
//   --documents DIR   answer as the simulated report server (tools/report_sim)
//                     over the document store in DIR: every two-way text
//                     operation that has no reply line in the script gets the
//                     simulator's answer instead of the default, built from the
//                     store (operations it does not simulate fail with its "not
//                     simulated" answer). Faults and delays of the script apply
//                     as before. The store's format: report_sim/documents/README.md.
//                     Without --documents and --script, the store installed
//                     beside the program (../share/tessaran/documents) when
//                     there is one.
//   --token-prefix T  with --documents: the simulated server's document tokens
//                     start with T instead of "T-" (peers that stand in for one
//                     another must never issue the same token).
//   --ready-fd N      a descriptor to write one byte to, then close, once every
//                     IOR file is written and the objects take calls.
//   --close-idle      close connections idle for about a second
//                     (-ORBinConScanPeriod 1 -ORBscanGranularity 1).
//   --lifetime S      exit by itself after S seconds (a stray peer never lingers).
//   -ORB... VALUE     passed to the ORB, e.g. -ORBmaxGIOPVersion 1.0 to accept
//                     and publish GIOP 1.0 only. -ORBendPoint is refused.
//
// The peer listens on 127.0.0.1 only, on a port the system picks, accepts
// messages up to 128 MiB (-ORBgiopMaxMsgSize), and ignores omniORB's
// configuration file. IOR files are written whole (written aside, then
// renamed), the EntityHome one first. Exit status: 2 for a bad command line,
// script or document store, 1 when the call log cannot be made or the ORB
// fails; otherwise the peer runs until it is killed.
//
// Objects
//   The report-server object (--ior) serves every operation of
//   OVVSKServer::OVVSK and those it inherits. The EntityHome object
//   (--home-ior) raises its operations' declared user exceptions:
//   EntityNotAvailable from getEntityById, createEntity and createEntityById,
//   NotHostedEntity from exposeEntityId, NotExposedEntity from unexposeEntityId.
//
// Operation names
//   In the script and the log, a report-server operation is named as in the
//   IDL ("getPages", "postMessage", "getPpn", "_is_a"); an operation of the
//   EntityHome object has "home." before it ("home.getEntityById",
//   "home._is_a").
//
// Script: one directive a line; blank lines and lines starting with "#" are
// skipped; words are separated by blanks.
//   <op> reply <status> <answer>
//       The next answer of a two-way report-server operation: the status
//       (decimal) and the answer. Several reply lines for one operation are
//       given in turn, and the last one repeats. Default: 0 and empty (with
//       --documents: the simulated server's answer).
//   getBlobs reply <status>
//   getBlobs blob <media-type> <answer>
//       getBlobs answers a sequence of blobs: each blob line adds one (its
//       media type, a word, and its content) to the reply line before it.
//   <op> value <value>
//       The answer of an inherited operation: getProcessLoad a number;
//       isProcessOverloaded, isObjectAvailable 1/0/true/false; getPpn,
//       getEntityId and home.getEntityHomeName an <answer>. Defaults: 0, false,
//       true, "report-peer", empty, "report-peer-home". getObjectInfos answers
//       127.0.0.1, "report-peer", the peer's process id and the object's IOR.
//   <op> raise <EXCEPTION> <count> <NO|YES|MAYBE> [<minor>]
//       The next <count> calls fail with the named system exception
//       (TRANSIENT, COMM_FAILURE, OBJECT_NOT_EXIST, ...), with that completion
//       status and minor code (default 0).
//   <op> forward <count> <perm|temp> <ior-file>
//       The next <count> calls are answered with a location forward to the
//       reference in <ior-file> (read when the call arrives; the rest of the
//       line is the file name). "perm" asks for a permanent forward, which
//       only GIOP 1.2 carries.
//   <op> delay <ms> [<count>]
//       Wait <ms> milliseconds before answering or failing the next <count>
//       calls (default: every call).
//   raise and forward lines of one operation are used in their order, each
//   for its count, before any reply; a delay applies to failed calls too.
//
//   <answer> is one of:
//       text:<rest of the line>  the bytes of the text, exactly as written
//       hex:<digits>             bytes in hex
//       gen:<size>[K|M]          <size> generated bytes (K = 1024, M = 1024*1024),
//                                byte i being i % 251, so large answers need
//                                no large script
//       empty                    no bytes
//
// Call log: one line per call, written when the call arrives (before any delay
// or fault), in arrival order:
//   <op>[ <name>=<value>]...
// with the IDL parameter names, in order. Octet sequences and strings are
// lowercase hex (nothing after "=" when empty); numbers and enums decimal, as
// received; booleans true or false; a sequence of octet sequences
// "[<count>]" followed by its elements in hex, separated by commas. Example:
//   getPages in1=61 in2= in3=7879 in4=616263 in5=true in6=false in7=1
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "call_context.h"
#include "call_log.h"
#include "entity_home_servant.h"
#include "ovvsk_servant.h"
#include "report_sim/document_store.h"
#include "report_sim/server.h"
#include "script.h"

namespace {

constexpr const char* kLargestMessage = "134217728";  // 128 MiB

struct Options {
  std::string ior_file;
  std::string home_ior_file;
  std::string log_file;
  std::string script_file;
  std::string documents_directory;
  std::string token_prefix;
  int ready_fd = -1;
  bool close_idle = false;
  unsigned lifetime_seconds = 0;
  std::vector<std::string> orb_options;
};

// The name the program was started under: "report_peer" in the build tree,
// "tessaran-report-server" (or "tessaran32-report-server") once installed.
std::string g_program = "report_peer";

void print_usage(std::ostream& out) {
  out << "usage: " << g_program
      << " --ior FILE --log FILE [--documents DIR] [--lifetime SECONDS] [--home-ior FILE]\n"
         "       [--script FILE] [--token-prefix TEXT] [--ready-fd N] [--close-idle] [-ORB<option> VALUE]...\n"
         "\n"
         "Serves the simulated report server over IIOP on 127.0.0.1, on a port the system picks.\n"
         "\n"
         "  --ior FILE        write the report-server object's reference (IOR) here, one line.\n"
         "                    A host registers it: TESSARAN_REPORT_SERVERS=<name>=$(cat FILE).\n"
         "  --log FILE        the call log: one line per call with every parameter's bytes in\n"
         "                    hex, logon tokens and passwords included. Created (or truncated)\n"
         "                    readable by its owner only; keep it private and delete it after use.\n"
         "                    It must be a regular file with no other link: a symbolic link,\n"
         "                    device, FIFO or second hard link of a file is refused.\n"
         "  --documents DIR   the document store to answer from. Without it the store beside\n"
         "                    the installed program (../share/tessaran/documents) is used when\n"
         "                    there is one; otherwise every call gets an empty answer.\n"
         "  --lifetime S      exit by itself after S seconds (0, the default: run until killed).\n"
         "                    Use it so that a server started for a try never lingers.\n"
         "  --home-ior FILE   also write the EntityHome object's reference here.\n"
         "  --script FILE     scripted answers, faults and delays (for tests).\n"
         "  --token-prefix T  document tokens start with T instead of \"T-\".\n"
         "  --ready-fd N      write one byte to descriptor N once the references are written.\n"
         "  --close-idle      close connections idle for about a second.\n"
         "  -ORB... VALUE     passed to the ORB (-ORBendPoint is refused).\n"
         "  --help            this text.\n"
         "\n"
         "Exit status: 2 for a bad command line, script or document store, 1 when the call log\n"
         "cannot be made or the ORB fails; otherwise it runs until it is killed or its --lifetime ends.\n";
}

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << g_program << ": " << problem << "\n";
  print_usage(std::cerr);
  std::exit(2);
}

unsigned parse_unsigned(const std::string& option, const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) {
    usage("bad number for " + option + ": " + text);
  }
  return static_cast<unsigned>(std::stoul(text));
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage("missing value for " + option);
      return argv[++i];
    };
    if (option == "--help" || option == "-h") {
      print_usage(std::cout);
      std::exit(0);
    } else if (option == "--ior") {
      options.ior_file = value();
    } else if (option == "--home-ior") {
      options.home_ior_file = value();
    } else if (option == "--log") {
      options.log_file = value();
    } else if (option == "--script") {
      options.script_file = value();
    } else if (option == "--documents") {
      options.documents_directory = value();
    } else if (option == "--token-prefix") {
      options.token_prefix = value();
      if (options.token_prefix.empty()) usage("empty value for " + option);
    } else if (option == "--ready-fd") {
      options.ready_fd = static_cast<int>(parse_unsigned(option, value()));
    } else if (option == "--close-idle") {
      options.close_idle = true;
    } else if (option == "--lifetime") {
      options.lifetime_seconds = parse_unsigned(option, value());
    } else if (option.compare(0, 4, "-ORB") == 0) {
      // Only loopback: the endpoint is the peer's own.
      if (option.compare(0, 11, "-ORBendPoin") == 0) usage("the endpoint is fixed: " + option);
      options.orb_options.push_back(option);
      options.orb_options.push_back(value());
    } else {
      usage("unknown option " + option);
    }
  }
  if (options.ior_file.empty()) usage("--ior is required");
  if (options.log_file.empty()) usage("--log is required");
  return options;
}

std::unique_ptr<report_peer::Script> load_script(const std::string& path) {
  if (path.empty()) return std::make_unique<report_peer::Script>();
  std::ifstream in(path);
  if (!in) usage("cannot read the script " + path);
  try {
    return std::make_unique<report_peer::Script>(in);
  } catch (const report_peer::ScriptError& error) {
    std::cerr << g_program << ": " << path << ": " << error.what() << std::endl;
    std::exit(2);
  }
}

// The simulated report server over the store in `directory`; null without one.
std::unique_ptr<report_sim::Server> load_simulator(const std::string& directory,
                                                   const std::string& token_prefix) {
  if (directory.empty()) return nullptr;
  try {
    auto store = std::make_shared<const report_sim::DocumentStore>(
        report_sim::DocumentStore::load_directory(directory));
    report_sim::ServerOptions server_options;
    if (!token_prefix.empty()) server_options.document_token_prefix = token_prefix;
    return std::make_unique<report_sim::Server>(store, server_options);
  } catch (const report_sim::StoreError& error) {
    std::cerr << g_program << ": the document store: " << error.what() << std::endl;
    std::exit(2);
  }
}

// The installed document store: share/tessaran/documents beside the bin/
// folder the program runs from, found from the program's own location so
// that the installed tree can move. Empty when there is none (the build
// tree, or a program copied elsewhere).
std::string installed_documents_directory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::string();
  const std::filesystem::path store = program.parent_path().parent_path() / "share" / "tessaran" / "documents";
  return std::filesystem::is_directory(store, error) ? store.string() : std::string();
}

// Writes the file aside and renames it, so a reader never sees part of it.
void write_whole_file(const std::string& path, const std::string& text) {
  const std::string aside = path + ".part";
  {
    std::ofstream out(aside, std::ios::trunc);
    out << text << '\n';
    if (!out.flush()) throw std::runtime_error("cannot write " + aside);
  }
  if (std::rename(aside.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename " + aside);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0 && argv[0] != nullptr && *argv[0] != '\0') {
    g_program = std::filesystem::path(argv[0]).filename().string();
  }
  Options options = parse_options(argc, argv);
  if (options.documents_directory.empty() && options.script_file.empty()) {
    options.documents_directory = installed_documents_directory();
    if (options.documents_directory.empty()) {
      std::cerr << g_program << ": no --documents DIR given and no installed document store "
                << "(../share/tessaran/documents beside the program): every call gets an empty answer\n";
    }
  }
  std::unique_ptr<report_peer::Script> script = load_script(options.script_file);
  std::unique_ptr<report_sim::Server> simulator =
      load_simulator(options.documents_directory, options.token_prefix);

  if (options.lifetime_seconds > 0) alarm(options.lifetime_seconds);
  signal(SIGPIPE, SIG_IGN);
  // The command line is the whole configuration.
  setenv("OMNIORB_CONFIG", "/dev/null", 1);

  std::vector<std::string> orb_arguments = {argv[0], "-ORBendPoint",
                                            "giop:tcp:127.0.0.1:", "-ORBgiopMaxMsgSize", kLargestMessage};
  if (options.close_idle) {
    orb_arguments.insert(orb_arguments.end(), {"-ORBinConScanPeriod", "1", "-ORBscanGranularity", "1"});
  }
  orb_arguments.insert(orb_arguments.end(), options.orb_options.begin(), options.orb_options.end());
  std::vector<char*> orb_argv;
  for (std::string& argument : orb_arguments) orb_argv.push_back(&argument[0]);
  int orb_argc = static_cast<int>(orb_argv.size());
  orb_argv.push_back(nullptr);

  try {
    report_peer::CallLog log(options.log_file);
    CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, orb_argv.data());
    CORBA::Object_var root = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(root);

    report_peer::CallContext context(orb, *script, log);
    PortableServer::Servant_var<report_peer::OvvskServant> report_server =
        new report_peer::OvvskServant(context, simulator.get());
    PortableServer::Servant_var<report_peer::EntityHomeServant> home =
        new report_peer::EntityHomeServant(context);
    PortableServer::ObjectId_var report_server_id = poa->activate_object(report_server);
    PortableServer::ObjectId_var home_id = poa->activate_object(home);
    CORBA::Object_var report_server_ref = poa->id_to_reference(report_server_id);
    CORBA::Object_var home_ref = poa->id_to_reference(home_id);
    CORBA::String_var report_server_ior = orb->object_to_string(report_server_ref);
    CORBA::String_var home_ior = orb->object_to_string(home_ref);
    report_server->set_ior(report_server_ior.in());
    home->set_ior(home_ior.in());

    PortableServer::POAManager_var manager = poa->the_POAManager();
    manager->activate();

    if (!options.home_ior_file.empty()) write_whole_file(options.home_ior_file, home_ior.in());
    write_whole_file(options.ior_file, report_server_ior.in());
    if (options.ready_fd >= 0) {
      const char ready = 'r';
      if (write(options.ready_fd, &ready, 1) != 1) std::perror((g_program + ": --ready-fd").c_str());
      close(options.ready_fd);
    }

    orb->run();
    orb->destroy();
  } catch (const CORBA::Exception& error) {
    std::cerr << g_program << ": ORB failure: " << error._name() << std::endl;
    return 1;
  } catch (const std::exception& error) {
    std::cerr << g_program << ": " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
