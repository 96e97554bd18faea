/*
 * Exercises the storage manager in three ways after registering the personal-file kind with the
 * embedded platform. A personal file is written, found in the user's menu and read back. The
 * user's first text document is read line by line through the document stream adapter. Two export
 * lists are written and one is refused. The storage manager must pass Init and have its file kind
 * set before PersonalFile uses it. The export-list writer is static and needs a server directory,
 * which ExportList supplies when the environment does not.
 */
#include "storage_scene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "lqtools/paths.h"
#include "scene_outcome.h"
#include "tessaran/doc_stream_adapter.h"
#include "tessaran/storage_manager.h"

namespace demo {

namespace {

constexpr char kFileKind[] = "LumoraEnterprise.LQPersonalFile";

// Adapts C strings to the unsigned-char pointers that the storage manager's calls take.
const unsigned char* U(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// Copies the text into a buffer from the sequence's own allocator and hands it over with the
// release flag set. An empty text gives a zero-length sequence and skips the copy.
OBFixSeq<unsigned char> Bytes(const std::string& text) {
  const CORBA_ULong length = static_cast<CORBA_ULong>(text.size());
  unsigned char* buffer = OBFixSeq<unsigned char>::allocbuf(length);
  if (length != 0) std::memcpy(buffer, text.data(), length);
  return OBFixSeq<unsigned char>(length, length, buffer, true);
}

void PersonalFile(OVStorageMgr& storage, NXSession& user) {
  // A session without a user name works under an empty name, so no null is passed on.
  const char* name = user.GetUserNameW() == nullptr ? "" : reinterpret_cast<const char*>(user.GetUserNameW());
  zq_file file;
  storage.OpenWrite(file, U("My notes"), U(""), U(name), U("notes.xml"), 0, 0, &user);
  // When the open failed nothing is written and written stays 0; Close still runs, and its result
  // is printed.
  const unsigned long written = file.is_open() ? storage.Write(file, Bytes("<notes>first draft</notes>")) : 0;
  std::printf("personal file notes.xml written: %lu bytes, closed=%lu\n", written, storage.Close(file));

  std::vector<zq_utf8string> titles, fileNames, ids;
  zq_file menu;
  storage.OpenReadMyMenu(menu, U(name), U(""), U("mymenu.xml"), titles, fileNames, ids, &user);
  // titles and ids are read at the same index as fileNames, so the menu call must fill the three
  // vectors alike.
  for (std::size_t i = 0; i < fileNames.size(); ++i) {
    std::printf("  personal file %s \"%s\" (id %s)\n", fileNames[i].c_str(), titles[i].c_str(), ids[i].c_str());
  }

  zq_file reader;
  storage.OpenRead(reader, U(name), U(""), U("notes.xml"), &user);
  // The unique_ptr takes ownership of the sequence that Read returns; a null result prints
  // nothing.
  std::unique_ptr<OBFixSeq<unsigned char>> text(storage.Read(reader, 0));
  storage.Close(reader);
  if (text) {
    std::printf("  read back: %.*s\n", static_cast<int>(text->length()),
                reinterpret_cast<const char*>(text->data()));
  }
}

void StreamNotes(NXSession& user) {
  std::vector<Document> docs;
  zq_utf8string folder, err;
  // A failed listing ends the step without counting a failure.
  if (!user.GetPersonalDocuments(docs, folder, err)) return;
  // Only the first text document whose CUID can be found is streamed; the return stops the loop
  // after it.
  for (Document& doc : docs) {
    if (doc.docType != DocTypeTxt) continue;
    zq_utf8string cuid;
    if (!user.GetDocumentCUIDFromID(doc.id, cuid, err)) continue;
    OVZQDocStreamAdapter adapter(user.GetToken(), "F", doc.folder, doc.id, cuid, doc.name, doc.ext);
    std::printf("document \"%s\" line by line:\n", doc.name.c_str());
    while (!adapter.eof()) std::printf("  | %s\n", adapter.getLine().c_str());
    return;
  }
}

void ExportList() {
  // Without a server directory setting the demo keeps its files in a
  // temporary one, removed at the end.
  std::string temporary;
  // When TESSARAN_SERVER_DIR is set, the export lists go under it and nothing is removed
  // afterwards.
  if (std::getenv("TESSARAN_SERVER_DIR") == nullptr) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaran-demo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    temporary = pattern;
    // The tool library's own override, guarded by its lock (the process's
    // environment is not safe to change while other threads read it).
    lqtools::test::SetServerDir(temporary);
  }
  // Both writes use the same base name, and the line below reports them as exportlist_1 and
  // exportlist_2.
  const bool first = OVStorageMgr::WriteExportListFile(U(""), U("demo"), Bytes("EMEA;APAC\n"));
  const bool second = OVStorageMgr::WriteExportListFile(U(""), U("demo"), Bytes("Sales;Finance\n"));
  const bool hostile = OVStorageMgr::WriteExportListFile(U("../../escape"), U("demo"), Bytes("x"));
  std::printf("export lists: exportlist_1 %s, exportlist_2 %s\n", first ? "written" : "FAILED",
              second ? "written" : "FAILED");
  // A name that would leave the export folder, asked for on purpose: its
  // refusal is the one ERROR record of the demo's log.
  std::printf("export list \"../../escape\": %s\n",
              hostile ? "WRITTEN outside the export folder" : "refused (meant: the name leaves the export folder)");
  // The step fails if either real list was not written or if the escaping name was accepted.
  if (!first || !second || hostile) demo::Failed("export lists: FAILED\n");
  if (!temporary.empty()) {
    // The override is cleared before its folder is deleted.
    lqtools::test::SetServerDir("");
    std::error_code ignored;
    std::filesystem::remove_all(temporary, ignored);
  }
}

}  // namespace

void ShowStorage(NXSession& user, const sdk::RepositoryPtr& repository) {
  std::printf("\n");
  // The embedded platform offers the personal-file kind.
  sdk::PluginInfo plugin;
  // The plugin's kind is derived from the same program id that the storage manager is given after
  // Init.
  plugin.progId = kFileKind;
  plugin.kind = sdk::KindOfProgId(kFileKind);
  repository->plugins().add(plugin);

  OVStorageMgr storage;
  // A failed Init ends the scene before any file step runs.
  if (!storage.Init()) {
    demo::Failed("storage manager: FAILED\n");
    return;
  }
  storage.setFileProgID(U(kFileKind));
  PersonalFile(storage, user);
  StreamNotes(user);
  ExportList();
}

}  // namespace demo
