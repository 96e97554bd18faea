// Attached files: counting and numbering before and after the commit, and
// copying, adding and replacing through bytes and local paths.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sdk_test_support.h"

namespace {

using sdk_test::Item;
using sdk_test::Query;

// The fixture document carries three files: "one", three bytes with a NUL in the middle, and an
// empty file. Its SI_FILES collection is held in `files`, and a fresh temporary directory is made
// for tests that write local paths.
class FilesTest : public ::testing::Test {
 protected:
  FilesTest() : use_(f.repo) {
    sdk::testing::RepositoryBuilder b(f.repo);
    // The length 3 must be given, or the literal would end at its NUL and store only "t".
    doc =
        b.document("LumoraEnterprise.Pdf", "Three", f.id.at("Reports"), {"one", std::string("t\0o", 3), ""});
    store = sdk_test::InfoStoreOf(sdk_test::LogOn(u"alice", u"alice-pw"));
    objects = Query(store, "select SI_ID, SI_FILES from ci_infoobjects where SI_ID = " + std::to_string(doc));
    Item(objects, 1)->get_Files(&files);
    char pattern[] = "/tmp/sdk-files-XXXXXX";
    // mkdtemp fills in the XXXXXX in place; if it fails, `tempDir` stays empty, and the tests that
    // need the directory assert on that first.
    if (const char* dir = mkdtemp(pattern)) tempDir = dir;
  }
  // Only the two known file names are removed before the directory; std::remove on a directory
  // succeeds only once it is empty.
  ~FilesTest() override {
    std::remove((tempDir + "/out.bin").c_str());
    std::remove((tempDir + "/in.bin").c_str());
    std::remove(tempDir.c_str());
  }

  // Starts at -1, so a get_Count that never writes `n` shows up as -1.
  LONG count() {
    LONG n = -1;
    files->get_Count(&n);
    return n;
  }
  // Fetches a file by its 1-based number, as a VT_I4 or VT_UI4 variant, and copies it into an
  // empty variant, which must come back as a byte SAFEARRAY. The size is upper - lower + 1: for
  // the empty file upper is -1 and lower 0, giving 0 bytes. A failed lookup returns "<no file>"
  // and a failed or non-byte copy returns "<no bytes>".
  std::string bytesOf(LONG index, VARTYPE indexType = VT_I4) {
    CComVariant i(static_cast<std::int32_t>(index));
    if (indexType == VT_UI4) i = CComVariant(static_cast<std::uint32_t>(index));
    CComPtr<ISFile> file;
    if (FAILED(files->get_Item(i, &file))) return "<no file>";
    CComVariant out;
    if (FAILED(file->Copy(&out)) || out.vt != (VT_ARRAY | VT_UI1)) return "<no bytes>";
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(out.parray, 1, &lower);
    SafeArrayGetUBound(out.parray, 1, &upper);
    void* data = nullptr;
    SafeArrayAccessData(out.parray, &data);
    std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(upper - lower + 1));
    SafeArrayUnaccessData(out.parray);
    EXPECT_EQ(lower, 0);
    return bytes;
  }
  // Reads the files as the repository holds them, without going through the SDK objects, so it
  // shows only what has been committed.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const auto& file : f.repo->find(doc)->files) out.emplace_back(file.bytes.begin(), file.bytes.end());
    return out;
  }

  sdk_test::Fixture f;
  sdk::testing::ScopedRepository use_;
  std::int32_t doc = 0;
  CComPtr<ISInfoStore> store;
  CComPtr<ISInfoObjects> objects;
  CComPtr<ISFiles> files;
  std::string tempDir;
};

TEST_F(FilesTest, BytesComeBackExactlyNulsAndEmptyFilesIncluded) {
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(bytesOf(1), "one");
  EXPECT_EQ(bytesOf(2, VT_UI4), std::string("t\0o", 3));
  EXPECT_EQ(bytesOf(3), "");
  // There are three files, so number 4 is out of range.
  EXPECT_EQ(bytesOf(4), "<no file>");
}

// Each delete of numbers 1 to 3 succeeds because pending deletions do not shift the numbering. The
// count and the stored files stay at 3 until Commit removes all of them.
TEST_F(FilesTest, DeletingOneToCountRemovesAllBecauseNothingIsRenumberedBeforeTheCommit) {
  for (LONG i = 1; i <= 3; ++i)
    ASSERT_EQ(files->Delete(CComVariant(static_cast<std::int32_t>(i))), S_OK) << i;
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(stored().size(), 3u);
  ASSERT_EQ(store->Commit(objects), S_OK);
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(count(), 0);
}

TEST_F(FilesTest, AddedFilesAreCountedOnlyAfterTheCommitAndAppended) {
  // Builds the two bytes 'n' and NUL; CComVariant copies the SAFEARRAY, so destroying the original
  // afterwards leaves `content` intact.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 2);
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  static_cast<unsigned char*>(data)[0] = 'n';
  static_cast<unsigned char*>(data)[1] = 0;
  SafeArrayUnaccessData(array);
  CComVariant content(array);
  SafeArrayDestroy(array);
  files->Delete(CComVariant(std::int32_t{1}));
  CComPtr<ISFile> added;
  ASSERT_EQ(files->Add(content, 1, CComVariant(), &added), S_OK);
  // Before the commit, neither the delete nor the add changes the count: it is still 3.
  EXPECT_EQ(count(), 3);
  ASSERT_EQ(store->Commit(objects), S_OK);
  // The deleted first file is gone, and the new file is appended at the end even though 1 was
  // passed to Add.
  EXPECT_EQ(stored(), (std::vector<std::string>{std::string("t\0o", 3), "", std::string("n\0", 2)}));
}

// A copy to a local path that fails part way (a full disk; here a file size
// limit in a child process) fails the call and leaves the old file whole.
TEST_F(FilesTest, ACopyThatFailsPartWayLeavesTheLocalFileWhole) {
  ASSERT_FALSE(tempDir.empty());
  sdk::testing::RepositoryBuilder b(f.repo);
  // A 4096-byte file, four times the 1024-byte size cap set in the child below.
  const std::int32_t big = b.document("LumoraEnterprise.Pdf", "Big", f.id.at("Reports"), {std::string(4096, 'b')});
  CComPtr<ISInfoObjects> found =
      Query(store, "select SI_ID, SI_FILES from ci_infoobjects where SI_ID = " + std::to_string(big));
  CComPtr<ISFiles> bigFiles;
  ASSERT_EQ(Item(found, 1)->get_Files(&bigFiles), S_OK);
  CComPtr<ISFile> file;
  ASSERT_EQ(bigFiles->get_Item(CComVariant(std::int32_t{1}), &file), S_OK);
  const std::string out = tempDir + "/out.bin";
  std::ofstream(out, std::ios::binary) << "old copy";
  CComVariant target(out.c_str());
  // Forking keeps the size limit and the ignored signal in the child only. The exit code reports
  // the outcome: 2 if the limit could not be set, 1 if Copy failed, 0 if it succeeded.
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    const rlimit cap{1024, 1024};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(2);
    // _exit ends the child without running exit handlers or the fixture's destructor, which would
    // otherwise delete the parent's files.
    _exit(FAILED(file->Copy(&target)) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the failure is reported";
  std::ifstream kept(out, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "old copy");
  // Only out.bin may be in the directory; a leftover partial or temporary copy would be a second
  // entry.
  std::size_t entries = 0;
  for (auto it = std::filesystem::directory_iterator(tempDir); it != std::filesystem::directory_iterator(); ++it) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u) << "no temporary file stays behind";
}

TEST_F(FilesTest, FilesMoveBetweenTheRepositoryAndLocalPaths) {
  ASSERT_FALSE(tempDir.empty());
  const std::string out = tempDir + "/out.bin";
  CComPtr<ISFile> second;
  files->get_Item(CComVariant(std::int32_t{2}), &second);
  CComVariant target(out.c_str());
  // Given a variant holding a path, Copy writes the bytes to that local file, NUL included.
  ASSERT_EQ(second->Copy(&target), S_OK);
  std::ifstream written(out, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>()),
            std::string("t\0o", 3));

  const std::string in = tempDir + "/in.bin";
  std::ofstream(in, std::ios::binary) << "from disk";
  // Replace and Add with a path read that file from disk; after the commit, file 2 holds its
  // bytes, and the added file is appended under the path's file name.
  ASSERT_EQ(second->Replace(CComVariant(in.c_str()), CComVariant()), S_OK);
  ASSERT_EQ(files->Add(CComVariant(in.c_str()), -1, CComVariant(), nullptr), S_OK);
  ASSERT_EQ(store->Commit(objects), S_OK);
  EXPECT_EQ(stored(), (std::vector<std::string>{"one", "from disk", "", "from disk"}));
  EXPECT_EQ(f.repo->find(doc)->files.back().name, "in.bin");

  EXPECT_EQ(files->Add(CComVariant((tempDir + "/missing").c_str()), 1, CComVariant(), nullptr),
            SDK_E_NOT_FOUND);
  EXPECT_NE(sdk_test::TakeErrorText().find("missing"), std::string::npos);
  // A number is neither bytes nor a path, so Add refuses it as an invalid argument.
  EXPECT_EQ(files->Add(CComVariant(std::int32_t{5}), 1, CComVariant(), nullptr), E_INVALIDARG);
}

}  // namespace
