// Whole-file writes on the file systems a host meets besides a plain disk: an
// overlay mount (a container's root), kernel attribute files, a file another
// writer changes meanwhile, and a process short of memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "quastelw/extended_attributes.h"
#include "quastelw/file.h"
#include "quastelw/file_descriptor.h"
#include "quastelw/in_place_write.h"
#include "quastelw/whole_file_test_hooks.h"
#include "support/address_space.h"
#include "support/process_of_its_own.h"

namespace quastelw_file_systems_test {
namespace {

namespace q = QUASTEL_NS;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string("(none: ") + std::strerror(errno) + ")"
               : std::string(value, static_cast<std::size_t>(n));
}

// What a child process sent back: whether it could set its case up, whether
// an exception left its work, and what the work found.
template <class Found>
struct FromChild {
  bool ran = false;
  bool threw = false;
  Found found{};
};

// Runs `work` in a child process, which must answer within `seconds`: a write
// that never returns fails the case instead of holding the test. `work`
// answers false where the child could not set the case up. `Found` is sent
// through a pipe, so it holds plain values only.
template <class Found>
FromChild<Found> InChild(unsigned seconds, const std::function<bool(Found&)>& work) {
  FromChild<Found> answer;
  int channel[2];
  if (pipe(channel) != 0) return answer;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    alarm(seconds);
    try {
      answer.ran = work(answer.found);
    } catch (...) {
      answer.ran = true;
      answer.threw = true;
    }
    const bool sent = write(channel[1], &answer, sizeof answer) == static_cast<ssize_t>(sizeof answer);
    _exit(sent ? 0 : 2);
  }
  close(channel[1]);
  const bool received =
      child > 0 && read(channel[0], &answer, sizeof answer) == static_cast<ssize_t>(sizeof answer);
  close(channel[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !received) {
    ADD_FAILURE() << "the child did not answer within " << seconds << " s (wait status " << status << ")";
    return {};
  }
  return answer;
}

// What a write answered, and errno after it.
struct Written {
  int result = -1;
  int error = 0;
};

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = q::SFileSys::tempDirectory().toUTF8String().str() + "/quastelw-fs-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    root = pattern;
  }
  void TearDown() override {
    for (const std::string& mounted : mounts) umount2(mounted.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // Writes `content` to `path`, with a second hard link when `linked`, so
  // that it is written in place.
  void MakeFile(const std::string& path, const std::string& content, bool linked) {
    std::ofstream(path, std::ios::binary) << content;
    if (linked) {
      ASSERT_EQ(link(path.c_str(), (path + ".second").c_str()), 0);
    }
  }

  std::string root;
  std::vector<std::string> mounts;
};

// An overlay mount's size query counts its private attribute names
// (trusted.overlay.*) that its read of the names leaves out. A file still only
// in the lower layer and one already copied up are both replaced, keep their
// own attribute, and leave nothing beside them.
TEST_F(WholeFileTest, AFileOnAnOverlayMountIsReplacedWithItsAttributes) {
  const std::string lower = root + "/lower", upper = root + "/upper", work = root + "/work",
                    merged = root + "/merged";
  for (const std::string& folder : {lower, upper, work, merged}) ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  MakeFile(lower + "/below", "lower layer", false);
  MakeFile(lower + "/copied", "lower layer", false);
  for (const char* name : {"/below", "/copied"}) {
    if (setxattr((lower + name).c_str(), "user.kept", "yes", 3, 0) != 0) {
      GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    }
  }
  const std::string options = "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work;
  if (mount("overlay", merged.c_str(), "overlay", 0, options.c_str()) != 0) {
    GTEST_SKIP() << "cannot mount an overlay here: " << std::strerror(errno);
  }
  mounts.push_back(merged);
  // Copied up by a change of its attributes; the overlay marks it as its own.
  ASSERT_EQ(setxattr((merged + "/copied").c_str(), "user.also", "1", 1, 0), 0);
  ASSERT_EQ(Names(upper), std::vector<std::string>{"copied"});

  for (const char* name : {"below", "copied"}) {
    SCOPED_TRACE(name);
    const std::string path = merged + "/" + name;
    const auto answer = InChild<Written>(20, [&](Written& a) {
      a.result = q::WriteWholeFile(path, "replaced", 8);
      a.error = errno;
      return true;
    });
    EXPECT_TRUE(answer.ran && answer.found.result == 1) << "errno " << answer.found.error;
    EXPECT_EQ(ReadFile(path), "replaced");
    EXPECT_EQ(Attribute(path, "user.kept"), "yes");
    EXPECT_EQ(Names(merged), (std::vector<std::string>{"below", "copied"})) << "nothing is left beside it";
  }
  EXPECT_EQ(Attribute(merged + "/copied", "user.also"), "1");
}

// The names of a file's extended attributes read through the seam: the size
// query counts `g_hiddenBytes` more than the read gives (as an overlay counts
// its private names), or, with g_everGrowing, every read finds the list
// grown since it was sized.
std::size_t g_hiddenBytes = 0;
bool g_everGrowing = false;
int g_listCalls = 0;

ssize_t ListNames(int fd, char* names, std::size_t size) {
  ++g_listCalls;
  const ssize_t real = flistxattr(fd, nullptr, 0);
  if (real < 0) return real;
  if (size == 0) return real + static_cast<ssize_t>(g_hiddenBytes);
  if (g_everGrowing) {
    errno = ERANGE;
    return -1;
  }
  return flistxattr(fd, names, size);
}

// Each case replaces a file with an attribute of its own (one link, so by a
// rename that must give the new file that attribute).
TEST_F(WholeFileTest, NamesThatTheReadLeavesOutOrThatNeverHoldStillEndTheWrite) {
  struct Case {
    const char* name;
    std::size_t hiddenBytes;
    bool everGrowing;
    bool replaced;
  };
  const Case cases[] = {
      {"the size counts names the read leaves out", 23, false, true},
      {"every read finds the names grown", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = root + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    MakeFile(folder + "/target", "old content", false);
    if (setxattr((folder + "/target").c_str(), "user.kept", "yes", 3, 0) != 0) {
      GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    }
    const auto answer = InChild<Written>(20, [&](Written& a) {
      g_hiddenBytes = c.hiddenBytes;
      g_everGrowing = c.everGrowing;
      quastelw_test::SetAttributeNameList(&ListNames);
      q::detail::FileDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      a.result = static_cast<int>(q::ReplaceFileIn(dir.get(), "target", "new content", 11));
      a.error = errno;
      // The names were asked for a bounded number of times.
      return g_listCalls <= 4 * q::detail::kAttributeReadAttempts;
    });
    ASSERT_TRUE(answer.ran) << "the names were asked for without end";
    if (c.replaced) {
      EXPECT_EQ(answer.found.result, static_cast<int>(q::FileReplacement::Replaced))
          << "errno " << answer.found.error;
      EXPECT_EQ(ReadFile(folder + "/target"), "new content");
    } else {
      EXPECT_EQ(answer.found.result, static_cast<int>(q::FileReplacement::NotWritten));
      EXPECT_EQ(answer.found.error, ERANGE);
      EXPECT_EQ(ReadFile(folder + "/target"), "old content") << "nothing is changed";
    }
    EXPECT_EQ(Attribute(folder + "/target", "user.kept"), "yes");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"target"}) << "nothing is left beside it";
  }
}

// Grows the file written by `g_growBy` bytes before the first write of its
// new content, as another writer appending to it would.
std::size_t g_growBy = 0;

ssize_t GrowThenWrite(int fd, const void* bytes, std::size_t count, off_t offset) {
  if (g_growBy != 0) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return -1;
    const std::string appended(g_growBy, 'A');
    g_growBy = 0;
    if (pwrite(fd, appended.data(), appended.size(), info.st_size) != static_cast<ssize_t>(appended.size())) {
      return -1;
    }
  }
  return pwrite(fd, bytes, count, offset);
}

struct PositionedWriteRestored {
  ~PositionedWriteRestored() { quastelw_test::SetPositionedWrite(nullptr); }
};

// A file written in place (it has a second link) whose length changed
// between its status and the write ends as exactly the new content. One that
// shrank (or a kernel attribute file, whose status gives a length its
// content does not have) has the bytes it was found with as its old content;
// one that grew is cut where the new content ends.
TEST_F(WholeFileTest, AFileWhoseLengthChangedMeanwhileEndsAsTheNewContent) {
  enum class Change { Shrank, Grew };
  struct Case {
    const char* name;
    Change change;
    std::size_t found;     // bytes in the file when it is written
    std::size_t statedAs;  // the length its status gave before (Shrank) or growth (Grew)
    std::size_t newLength;
  };
  const Case cases[] = {
      {"shrank, new content longer than what is there", Change::Shrank, 100, 8192, 300},
      {"shrank, new content shorter than what is there", Change::Shrank, 100, 8192, 50},
      {"shrank to nothing", Change::Shrank, 0, 4096, 20},
      {"grew, new content shorter than it was", Change::Grew, 4096, 4096, 1000},
      {"grew, new content as long as it was", Change::Grew, 4096, 4096, 4096},
      {"grew, new content longer than it was", Change::Grew, 4096, 4096, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "file" + std::to_string(&c - cases);
    const std::string path = root + "/" + name;
    std::string old(c.found, 'o');
    for (std::size_t i = 0; i < old.size(); i += 7) old[i] = static_cast<char>('a' + i % 26);
    MakeFile(path, old, true);
    std::string content(c.newLength, 'n');
    for (std::size_t i = 0; i < content.size(); i += 5) content[i] = static_cast<char>('A' + i % 26);

    q::detail::FileDescriptor dir(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    q::FileReplacement answer;
    if (c.change == Change::Shrank) {
      q::detail::FileDescriptor file(openat(dir.get(), name.c_str(), O_RDWR | O_CLOEXEC));
      ASSERT_GE(file.get(), 0);
      answer = q::detail::WriteInPlace({file, true, static_cast<off_t>(c.statedAs), dir.get(), name},
                                       content.data(), content.size());
    } else {
      PositionedWriteRestored restore;
      g_growBy = c.statedAs;
      quastelw_test::SetPositionedWrite(&GrowThenWrite);
      answer = q::ReplaceFileIn(dir.get(), name, content.data(), content.size());
      EXPECT_EQ(g_growBy, 0u) << "the file grew";
    }
    EXPECT_EQ(answer, q::FileReplacement::Replaced) << std::strerror(errno);
    const std::string after = ReadFile(path + ".second");
    EXPECT_EQ(after.size(), content.size());
    EXPECT_TRUE(after == content) << "the file is exactly the new content";
  }
}

// A kernel attribute file (sysfs) says it holds 4096 bytes and holds its
// value; it takes each write as a whole new value, wherever it is written.
// The network namespace's own loopback alias, set longer, then shorter.
TEST_F(WholeFileTest, AKernelAttributeFileTakesEachValueWhole) {
  const std::string mounted = root + "/sys";
  ASSERT_EQ(mkdir(mounted.c_str(), 0755), 0);
  const std::string values[] = {"first alias\n", "a much longer alias than the first\n", "short\n"};
  // What each write answered and what the file then read.
  struct Steps {
    Written written[3];
    char read[3][64];
  };
  const auto answer = InChild<Steps>(20, [&](Steps& steps) {
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("sysfs", mounted.c_str(), "sysfs", 0, nullptr) != 0) {
      return false;
    }
    const std::string alias = mounted + "/class/net/lo/ifalias";
    for (std::size_t i = 0; i < 3; ++i) {
      steps.written[i].result = q::WriteWholeFile(alias, values[i].data(), values[i].size());
      steps.written[i].error = errno;
      const std::string read = ReadFile(alias);
      std::strncpy(steps.read[i], read.c_str(), sizeof steps.read[i] - 1);
    }
    return true;
  });
  if (!answer.ran) GTEST_SKIP() << "cannot mount sysfs in a network namespace of its own here";
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_EQ(answer.found.written[i].result, 1) << std::strerror(answer.found.written[i].error);
    EXPECT_EQ(std::string(answer.found.read[i]), values[i]);
  }
}

#if TESSARAN_TEST_ADDRESS_SPACE_CAN_BE_LIMITED
// Writing in place keeps the bytes it overwrites, which takes as much memory
// again as the new content. Where it cannot be had, the write fails with
// ENOMEM before a byte changes, and no exception leaves it.
TEST_F(WholeFileTest, AWriteInPlaceShortOfMemoryFailsBeforeAByteChanges) {
  if (!tessaran_test::InAProcessOfItsOwn()) return;
  constexpr std::size_t kLength = 16 << 20;
  const std::string path = root + "/large";
  std::string old(kLength, 'o');
  for (std::size_t i = 0; i < old.size(); i += 4096) old[i] = static_cast<char>('a' + i / 4096 % 26);
  MakeFile(path, old, true);
  const auto answer = InChild<Written>(60, [&](Written& a) {
    const std::string content(kLength, 'n');
    if (!tessaran_test::LeaveAddressSpace(kLength / 2)) return false;
    a.result = q::WriteWholeFile(path, content.data(), content.size());
    a.error = errno;
    return true;
  });
  ASSERT_TRUE(answer.ran);
  EXPECT_FALSE(answer.threw);
  EXPECT_EQ(answer.found.result, 0);
  EXPECT_EQ(answer.found.error, ENOMEM);
  const std::string after = ReadFile(path + ".second");
  EXPECT_EQ(after.size(), old.size());
  EXPECT_TRUE(after == old) << "the old content is whole";
}
#endif

}  // namespace
}  // namespace quastelw_file_systems_test
