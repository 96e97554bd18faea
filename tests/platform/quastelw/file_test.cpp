#include "quastelw/file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "quastelw/extended_attributes.h"
#include "quastelw/tracer.h"
#include "quastelw/whole_file_test_hooks.h"

namespace {

namespace q = QUASTEL_NS;

q::SWCharString wide(const std::string& utf8) { return q::SWCharString::fromUTF8String(utf8); }

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = q::SFileSys::tempDirectory().toUTF8String().str() + "/quastelw-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    root = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::string root;
};

TEST_F(FileTest, WholeFileWriteReadExistsAndRemove) {
  const q::SWCharString path = wide(root + "/na\xc3\xafve.bin");
  const std::string content("bytes\0with NUL\n", 15);
  EXPECT_FALSE(q::SFileSys::exists(path));
  ASSERT_TRUE(q::SFile::writeAll(path, content));
  EXPECT_TRUE(q::SFileSys::exists(path));
  EXPECT_FALSE(q::SFileSys::isDirectory(path));
  std::string read = "old";
  ASSERT_TRUE(q::SFile::readAll(path, read));
  EXPECT_EQ(read, content);
  ASSERT_TRUE(q::SFile::writeAll(path, "short"));  // truncates
  ASSERT_TRUE(q::SFile::readAll(path, read));
  EXPECT_EQ(read, "short");
  EXPECT_TRUE(q::SFileSys::remove(path));
  EXPECT_FALSE(q::SFileSys::exists(path));
  EXPECT_FALSE(q::SFile::readAll(path, read));
  EXPECT_EQ(read, "short");  // untouched on failure
}

TEST_F(FileTest, ReadingADirectoryFails) {
  std::string read;
  EXPECT_FALSE(q::SFile::readAll(wide(root), read));
}

TEST_F(FileTest, MakeDirectoryMakesOneLevel) {
  const q::SWCharString dir = wide(root + "/one");
  EXPECT_TRUE(q::SFileSys::makeDirectory(dir, q::SFile::defaultPermissions));
  EXPECT_TRUE(q::SFileSys::isDirectory(dir));
  EXPECT_TRUE(q::SFileSys::makeDirectory(dir));  // already there
  EXPECT_FALSE(q::SFileSys::makeDirectory(wide(root + "/missing/two")));
  ASSERT_TRUE(q::SFile::writeAll(wide(root + "/file"), "x"));
  EXPECT_FALSE(q::SFileSys::makeDirectory(wide(root + "/file")));  // a file is in the way
}

TEST_F(FileTest, MakeDirectoriesMakesEveryMissingLevel) {
  EXPECT_TRUE(q::SFileSys::makeDirectories(wide(root + "/a//b/c/")));
  EXPECT_TRUE(q::SFileSys::isDirectory(wide(root + "/a/b/c")));
  ASSERT_TRUE(q::SFile::writeAll(wide(root + "/a/f"), "x"));
  EXPECT_FALSE(q::SFileSys::makeDirectories(wide(root + "/a/f/g")));
}

TEST_F(FileTest, PathsThatNameNoFileFail) {
  const char16_t withNul[] = {u'/', u't', u'm', u'p', 0, u'x'};
  const char16_t loneSurrogate[] = {u'/', u't', u'm', u'p', 0xD800};
  for (const q::SWCharString& path :
       {q::SWCharString(withNul, 6), q::SWCharString(loneSurrogate, 5), q::SWCharString()}) {
    EXPECT_FALSE(q::SFileSys::exists(path));
    EXPECT_FALSE(q::SFileSys::makeDirectory(path));
    EXPECT_FALSE(q::SFile::writeAll(path, "x"));
  }
}

// Runs `write` in a child process whose file size limit is `limit` bytes,
// so that a write fails part way as on a full disk. The child's exit code: 0
// when `write` answered true, 1 when false.
template <class Write>
int UnderSizeLimit(rlim_t limit, Write write) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(2);
    _exit(write() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileTest, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  const std::string file = root + "/held.txt";
  const std::string link = root + "/link.txt";
  struct Case {
    const char* name;
    bool existing;
    std::string written;  // the path given to writeAll
  };
  const Case cases[] = {
      {"existing file", true, file},
      {"new file", false, file},
      {"through a link", true, link},
  };
  const std::string large(4096, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    std::filesystem::remove(link);
    std::vector<std::string> before;
    if (c.existing) {
      ASSERT_TRUE(q::SFile::writeAll(wide(file), "old content"));
      ASSERT_EQ(chmod(file.c_str(), 0640), 0);
      before.push_back("held.txt");
    }
    if (c.written == link) {
      std::filesystem::create_symlink(file, link);
      before.push_back("link.txt");
    }
    EXPECT_EQ(UnderSizeLimit(1024, [&] { return q::SFile::writeAll(wide(c.written), large); }), 1);
    EXPECT_EQ(Entries(root), before) << "no temporary file stays behind";
    std::string read;
    EXPECT_EQ(q::SFile::readAll(wide(file), read), c.existing);
    if (c.existing) {
      EXPECT_EQ(read, "old content");
    }

    // Within the limit the same write replaces the file and keeps its permissions.
    EXPECT_EQ(UnderSizeLimit(64 * 1024, [&] { return q::SFile::writeAll(wide(c.written), large); }), 0);
    ASSERT_TRUE(q::SFile::readAll(wide(file), read));
    EXPECT_EQ(read, large);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    if (c.existing) {
      EXPECT_EQ(after.st_mode & 0777, 0640u);
    }
    if (c.written == link) {
      EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
  }
}

// The user a write runs as: the test's own, or one without privileges (when
// the tests run as root, "nobody"), for whom mode bits and owners count.
enum class Writer { Self, Unprivileged };

// Who owns the file before the write: the user who writes it, or another.
enum class Owner { Writer, Other };

constexpr uid_t kUnprivilegedId = 65534;  // nobody and nogroup

bool RunningAsRoot() { return geteuid() == 0; }

// The user and group a writer runs as, and those of another user (none when
// the tests are not run as root: there is no file of another user to make).
uid_t WriterUser(Writer w) {
  return w == Writer::Unprivileged && RunningAsRoot() ? kUnprivilegedId : geteuid();
}
gid_t WriterGroup(Writer w) {
  return w == Writer::Unprivileged && RunningAsRoot() ? kUnprivilegedId : getegid();
}
uid_t OtherUser(Writer w) { return WriterUser(w) == 0 ? kUnprivilegedId : 0; }
gid_t OtherGroup(Writer w) { return WriterUser(w) == 0 ? kUnprivilegedId : 0; }

// A disk that fills at byte g_fullAt of whatever file is written (0: never),
// through the whole-file writes' seam: the write that reaches it fails with
// ENOSPC, as on a full disk, after the bytes before it. The mode of the file
// the new bytes were landing in when it filled is recorded.
off_t g_fullAt = 0;
int g_modeWhenTheDiskFilled = -1;

ssize_t WriteToADiskThatFills(int fd, const void* bytes, std::size_t count, off_t offset) {
  if (g_fullAt != 0 && offset + static_cast<off_t>(count) > g_fullAt) {
    struct stat info {};
    if (fstat(fd, &info) == 0) g_modeWhenTheDiskFilled = static_cast<int>(info.st_mode & 07777);
    if (offset >= g_fullAt) {
      errno = ENOSPC;
      return -1;
    }
    count = static_cast<std::size_t>(g_fullAt - offset);
  }
  return pwrite(fd, bytes, count, offset);
}

struct ChildOutcome {
  bool ran = false;      // false: the child could not reach the folder as its user
  bool written = false;  // what the write answered
  int modeWhenTheDiskFilled = -1;
};

// Runs `write` in a child process as `writer`, with umask 022, on a disk
// that fills at byte `fullAt` of the file written (never when 0).
ChildOutcome WriteInChild(Writer writer, const std::string& folder, off_t fullAt,
                          const std::function<bool()>& write) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    umask(022);
    if (writer == Writer::Unprivileged && RunningAsRoot() &&
        (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0)) {
      _exit(2);
    }
    ChildOutcome outcome;
    outcome.ran = access(folder.c_str(), X_OK) == 0;
    if (outcome.ran) {
      g_fullAt = fullAt;
      quastelw_test::SetPositionedWrite(&WriteToADiskThatFills);
      outcome.written = write();
      outcome.modeWhenTheDiskFilled = g_modeWhenTheDiskFilled;
    }
    const bool sent = ::write(channel[1], &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
    _exit(sent ? 0 : 2);
  }
  close(channel[1]);
  ChildOutcome outcome;
  const bool received =
      child > 0 && read(channel[0], &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
  close(channel[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !received) {
    ADD_FAILURE() << "the writing child failed";
    return {};
  }
  return outcome;
}

// Writes the file until the file system it is on is full.
void FillUp(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  const int error = errno;
  close(fd);
  ASSERT_EQ(error, ENOSPC);
}

// Unmounts what was mounted at `path`, if anything, when the case ends.
struct UnmountAtEnd {
  std::string path;
  ~UnmountAtEnd() {
    if (!path.empty()) umount2(path.c_str(), MNT_DETACH);
  }
};

// Each case writes "target" in a folder of its own and checks what writing
// the file in place kept: the refusal of a file the writer may not write, the
// mode, owner and group, other hard links, extended attributes (which hold
// access lists), a symbolic link written through, the mode of the new bytes
// while they are written, and, when the write fails, the old file whole and
// no temporary file left.
TEST_F(FileTest, AWholeFileWriteKeepsWhatWritingInPlaceKept) {
  // What stands beside the target, or about it, besides its mode and owner.
  enum Extra : unsigned {
    kSecondLink = 1,             // "second" is another hard link to it
    kDanglingLink = 2,           // the write goes through "link", which names the missing "target"
    kAttribute = 4,              // it has an extended attribute
    kFolderRefusesNewFiles = 8,  // its folder (the writer's) is 0555, not 0755
    kNoReservation = 16,         // its folder is on a file system that reserves no space (ramfs)
    kSparseOnAFullDisk = 32,     // its old content ends in a hole, on a small file system filled up (tmpfs)
  };
  struct Case {
    const char* name;
    Writer writer;
    mode_t mode;         // of the "target" file standing there; kNoFile: none
    Owner owner;         // of that file, with that user's group
    unsigned extras;     // Extra flags
    off_t fullAt;        // the disk fills at this byte of the file written (0: never)
    std::size_t length;  // of the new content
    bool written;        // the write succeeds
  };
  constexpr mode_t kNoFile = 0;
  constexpr off_t kFull = 1024;
  // The old content is 11 bytes; a sparse file's is 11 bytes and a hole up to 64 KiB, so that new
  // content of kSparse bytes fills part of the hole.
  constexpr std::size_t kShort = 3, kLong = 4096, kSparse = 16384;
  const Writer kSelf = Writer::Self, kUnprivileged = Writer::Unprivileged;
  const Owner kWriter = Owner::Writer, kOther = Owner::Other;
  const Case cases[] = {
      {"new file", kSelf, kNoFile, kWriter, 0, 0, kShort, true},
      {"0600 target", kSelf, 0600, kWriter, 0, 0, kLong, true},
      {"0600 target, full disk", kSelf, 0600, kWriter, 0, kFull, kLong, false},
      {"read-only target", kUnprivileged, 0444, kWriter, 0, 0, kShort, false},
      {"another owner's file", kUnprivileged, 0644, kOther, 0, 0, kShort, false},
      {"another owner's file the writer may write", kUnprivileged, 0666, kOther, 0, 0, kLong, true},
      {"another owner's file written by root", kSelf, 0640, kOther, 0, 0, kShort, true},
      {"second hard link", kSelf, 0640, kWriter, kSecondLink, 0, kShort, true},
      {"second hard link, growing", kSelf, 0640, kWriter, kSecondLink, 0, kLong, true},
      {"second hard link, full disk", kSelf, 0640, kWriter, kSecondLink, kFull, kLong, false},
      {"second hard link, no reservation", kSelf, 0640, kWriter, kSecondLink | kNoReservation, 0, kLong,
       true},
      {"second hard link, no reservation, full disk", kSelf, 0640, kWriter, kSecondLink | kNoReservation,
       kFull, kLong, false},
      {"second hard link, sparse, on a full disk", kSelf, 0640, kWriter, kSecondLink | kSparseOnAFullDisk, 0,
       kSparse, false},
      {"second hard link, a target the writer may not read", kUnprivileged, 0200, kWriter, kSecondLink, 0,
       kShort, true},
      {"second hard link, a target the writer may not read, full disk", kUnprivileged, 0200, kWriter,
       kSecondLink, kFull, kLong, false},
      {"extended attribute", kSelf, 0640, kWriter, kAttribute, 0, kShort, true},
      {"dangling link", kSelf, kNoFile, kWriter, kDanglingLink, 0, kShort, true},
      {"dangling link, full disk", kSelf, kNoFile, kWriter, kDanglingLink, kFull, kLong, false},
      {"a folder that refuses new files", kUnprivileged, 0644, kWriter, kFolderRefusesNewFiles, 0, kShort,
       true},
      {"a folder that refuses new files, full disk", kUnprivileged, 0644, kWriter, kFolderRefusesNewFiles,
       kFull, kLong, false},
  };
  const std::string oldContent = "old content";
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);  // an unprivileged writer reaches the cases' folders
  std::vector<std::string> skipped;
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool exists = c.mode != kNoFile;
    const bool secondLink = (c.extras & kSecondLink) != 0;
    const bool danglingLink = (c.extras & kDanglingLink) != 0;
    const uid_t writerUser = WriterUser(c.writer);
    const gid_t writerGroup = WriterGroup(c.writer);
    if (c.owner == Owner::Other && !RunningAsRoot()) {
      skipped.push_back(std::string(c.name) + ": making another user's file needs root");
      continue;
    }
    const uid_t ownerUser = c.owner == Owner::Other ? OtherUser(c.writer) : writerUser;
    const gid_t ownerGroup = c.owner == Owner::Other ? OtherGroup(c.writer) : writerGroup;

    const std::string folder = root + "/" + std::to_string(++number);
    const std::string target = folder + "/target";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    UnmountAtEnd mounted;
    if ((c.extras & kNoReservation) != 0) {
      if (mount("none", folder.c_str(), "ramfs", 0, "mode=0700") != 0) {
        skipped.push_back(std::string(c.name) + ": cannot mount a ramfs: " + std::strerror(errno));
        continue;
      }
      mounted.path = folder;
    }
    if ((c.extras & kSparseOnAFullDisk) != 0) {
      if (mount("none", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
        skipped.push_back(std::string(c.name) + ": cannot mount a tmpfs: " + std::strerror(errno));
        continue;
      }
      mounted.path = folder;
    }
    std::vector<std::string> entries;
    if (exists) {
      ASSERT_TRUE(q::SFile::writeAll(wide(target), oldContent));
      ASSERT_EQ(chown(target.c_str(), ownerUser, ownerGroup), 0);
      ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
      entries.push_back("target");
    }
    if (secondLink) {
      ASSERT_EQ(link(target.c_str(), (folder + "/second").c_str()), 0);
      entries.push_back("second");
    }
    if (danglingLink) {
      ASSERT_EQ(symlink("target", (folder + "/link").c_str()), 0);
      entries.push_back("link");
    }
    if ((c.extras & kSparseOnAFullDisk) != 0) {
      ASSERT_EQ(truncate(target.c_str(), 64 * 1024), 0);
      ASSERT_NO_FATAL_FAILURE(FillUp(folder + "/filler"));
      entries.push_back("filler");
    }
    std::string before;
    ASSERT_EQ(q::SFile::readAll(wide(target), before), exists);
    if ((c.extras & kAttribute) != 0 && setxattr(target.c_str(), "user.kept", "yes", 3, 0) != 0) {
      skipped.push_back(std::string(c.name) +
                        ": the file system keeps no extended attribute of a user: " + std::strerror(errno));
      continue;
    }
    ASSERT_EQ(chown(folder.c_str(), writerUser, writerGroup), 0);
    ASSERT_EQ(chmod(folder.c_str(), (c.extras & kFolderRefusesNewFiles) != 0 ? 0555 : 0755), 0);

    const std::string content(c.length, 'n');
    const std::string written = danglingLink ? folder + "/link" : target;
    const ChildOutcome outcome =
        WriteInChild(c.writer, folder, c.fullAt, [&] { return q::SFile::writeAll(wide(written), content); });
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);  // so that it can be removed
    if (!outcome.ran) {
      skipped.push_back(std::string(c.name) + ": the unprivileged user cannot reach " + folder);
      continue;
    }

    EXPECT_EQ(outcome.written, c.written);
    const bool targetAfter = exists || c.written;
    if (c.written && !exists) entries.push_back("target");
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(Entries(folder), entries) << "no temporary file stays behind";
    std::string read;
    EXPECT_EQ(q::SFile::readAll(wide(target), read), targetAfter);
    EXPECT_EQ(read, c.written ? content : before);
    // A new file gets 0666 narrowed by the umask, as open() gives it.
    const mode_t mode = exists ? c.mode : 0644;
    struct stat after {};
    // EXPECT, not ASSERT, from here on: every case runs and shows its faults.
    if (targetAfter && lstat(target.c_str(), &after) != 0) {
      ADD_FAILURE() << "no file stands at " << target;
    } else if (targetAfter) {
      EXPECT_EQ(after.st_mode & 07777, mode);
      EXPECT_EQ(after.st_uid, ownerUser);
      EXPECT_EQ(after.st_gid, ownerGroup);
      EXPECT_EQ(after.st_nlink, secondLink ? 2u : 1u);
    }
    if (secondLink) {
      struct stat second {};
      EXPECT_EQ(stat((folder + "/second").c_str(), &second), 0);
      EXPECT_EQ(second.st_ino, after.st_ino) << "the second link names the written file";
    }
    if (danglingLink) {
      EXPECT_TRUE(std::filesystem::is_symlink(folder + "/link"));
    }
    if ((c.extras & kAttribute) != 0) {
      char value[8] = {};
      EXPECT_EQ(getxattr(target.c_str(), "user.kept", value, sizeof value), 3);
      EXPECT_STREQ(value, "yes");
    }
    if (c.fullAt != 0) {
      EXPECT_EQ(outcome.modeWhenTheDiskFilled, static_cast<int>(mode))
          << "the new bytes are never readable by more users than the file's";
    }
  }
  if (!skipped.empty()) {
    std::string reasons;
    for (const std::string& reason : skipped) reasons += "\n" + reason;
    GTEST_SKIP() << "cases skipped:" << reasons;
  }
}

// A write in place that the seam fails: the overwrite of the old bytes
// (the write at offset 0) writes half of what it was given and its next
// write fails (EIO); with g_putBackFails every write after that fails too,
// so the old bytes cannot be written back.
bool g_overwriteFailed = false;
bool g_putBackFails = false;

ssize_t OverwriteThatFailsPartWay(int fd, const void* bytes, std::size_t count, off_t offset) {
  static bool halfWritten = false;
  if (!halfWritten && !g_overwriteFailed && offset == 0 && count > 1) {
    halfWritten = true;
    return pwrite(fd, bytes, count / 2, offset);
  }
  if (halfWritten) {
    halfWritten = false;
    g_overwriteFailed = true;
    errno = EIO;
    return -1;
  }
  if (g_overwriteFailed && g_putBackFails) {
    errno = EIO;
    return -1;
  }
  return pwrite(fd, bytes, count, offset);
}

// Restores pwrite when the case ends.
struct PositionedWriteAtEnd {
  ~PositionedWriteAtEnd() { quastelw_test::SetPositionedWrite(nullptr); }
};

// A file with two links is written in place. A write that fails part way,
// past the process's file size limit or through the seam after the
// reservation succeeded, leaves the old content whole in both links; the
// size limit fails before a byte is written.
TEST_F(FileTest, AFailedWriteInPlaceLeavesTheOldContentWhole) {
  enum class Failure { SizeLimit, OverwriteFails, PutBackFailsToo };
  struct Case {
    const char* name;
    Failure failure;
    std::size_t oldLength, newLength;
  };
  const Case cases[] = {
      {"size limit, shorter", Failure::SizeLimit, 8192, 4096},
      {"size limit, shorter, both past the limit", Failure::SizeLimit, 2048, 1500},
      {"size limit, as long", Failure::SizeLimit, 8192, 8192},
      {"overwrite fails, shorter", Failure::OverwriteFails, 8192, 4096},
      {"overwrite fails, longer", Failure::OverwriteFails, 2048, 4096},
      {"overwrite fails, as long", Failure::OverwriteFails, 8192, 8192},
      {"overwrite and putting back fail", Failure::PutBackFailsToo, 8192, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = root + "/" + c.name;
    const std::string second = file + ".second";
    std::string old(c.oldLength, 'o');
    for (std::size_t i = 0; i < old.size(); i += 7) old[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(q::SFile::writeAll(wide(file), old));
    ASSERT_EQ(link(file.c_str(), second.c_str()), 0);
    const std::string content(c.newLength, 'n');

    std::vector<std::string> traced;
    bool written = true;
    if (c.failure == Failure::SizeLimit) {
      written = UnderSizeLimit(1024, [&] { return q::SFile::writeAll(wide(file), content); }) != 1;
    } else {
      PositionedWriteAtEnd restore;
      g_overwriteFailed = false;
      g_putBackFails = c.failure == Failure::PutBackFailsToo;
      quastelw_test::SetPositionedWrite(&OverwriteThatFailsPartWay);
      const q::STraceSink previous =
          q::SetTraceSink([&traced](const q::STraceRecord& record) { traced.push_back(record.text); });
      written = q::SFile::writeAll(wide(file), content);
      q::SetTraceSink(previous);
      EXPECT_TRUE(g_overwriteFailed) << "the seam failed the overwrite";
    }
    EXPECT_FALSE(written);
    struct stat one {};
    struct stat other {};
    ASSERT_EQ(stat(file.c_str(), &one), 0);
    ASSERT_EQ(stat(second.c_str(), &other), 0);
    EXPECT_EQ(one.st_ino, other.st_ino);
    EXPECT_EQ(one.st_nlink, 2u);
    std::string read;
    ASSERT_TRUE(q::SFile::readAll(wide(second), read));
    if (c.failure == Failure::PutBackFailsToo) {
      // Nothing can put it back: the file is named as possibly damaged.
      ASSERT_EQ(traced.size(), 1u);
      EXPECT_NE(traced[0].find("possibly damaged: "), std::string::npos) << traced[0];
      EXPECT_NE(traced[0].find(file), std::string::npos) << traced[0];
      continue;
    }
    EXPECT_TRUE(traced.empty());
    EXPECT_EQ(read.size(), old.size());
    EXPECT_TRUE(read == old) << "the old content is whole";
  }
}

// A link in a sticky folder that anyone may write is followed only where the
// kernel's link protection would follow it, whatever this machine sets: the
// writer's own link, or the folder owner's. One that another user planted is
// refused: nothing is made or changed.
TEST_F(FileTest, ALinkIsFollowedOnlyWhereTheKernelsLinkProtectionWouldFollowIt) {
  if (!RunningAsRoot()) GTEST_SKIP() << "making another user's link needs root";
  const std::string closed = root + "/closed";  // the writer's own, no one else's
  ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);
  const std::string existing = closed + "/existing";
  ASSERT_TRUE(q::SFile::writeAll(wide(existing), "root's own"));
  struct Case {
    const char* name;
    uid_t folderOwner;  // of the sticky 1777 folder holding the link
    uid_t linkOwner;
    std::string target;
    bool written;
  };
  const uid_t self = geteuid();
  const Case cases[] = {
      {"another user's link to a file that user may not make", self, kUnprivilegedId, closed + "/planted",
       false},
      {"another user's link to an existing file", self, kUnprivilegedId, existing, false},
      {"the writer's own dangling link", self, self, closed + "/made", true},
      {"the writer's own link to an existing file", self, self, existing, true},
      {"the folder owner's link in its own folder", kUnprivilegedId, kUnprivilegedId, closed + "/owners",
       true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shared = root + "/shared" + std::to_string(++number);
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string link = shared + "/report";
    ASSERT_EQ(symlink(c.target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    std::string before;
    const bool existed = q::SFile::readAll(wide(c.target), before);

    EXPECT_EQ(q::SFile::writeAll(wide(link), "written"), c.written);
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays";
    std::string after;
    const bool exists = q::SFile::readAll(wide(c.target), after);
    if (c.written) {
      EXPECT_TRUE(exists);
      EXPECT_EQ(after, "written");
      ASSERT_TRUE(q::SFile::writeAll(wide(existing), "root's own"));
    } else {
      EXPECT_EQ(exists, existed) << "nothing is made";
      EXPECT_EQ(after, before) << "nothing is changed";
    }
  }
}

// Only a refusal of the system (EACCES, EPERM, EROFS) is a refusal: another
// failure to open the file is a failed write that keeps its errno. A running
// program's file, which only writing in place may not touch, is replaced by
// a rename when it has one link.
TEST_F(FileTest, OnlyAPermissionRefusalIsARefusal) {
  const std::string file = root + "/target";
  ASSERT_TRUE(q::SFile::writeAll(wide(file), "old content"));
  {
    SCOPED_TRACE("no descriptor left");
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
      const int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const int next = dup(0);  // the lowest free number: the next open would take it
      if (folder < 0 || next < 0) _exit(2);
      close(next);
      const rlimit cap{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
      if (setrlimit(RLIMIT_NOFILE, &cap) != 0) _exit(2);
      const int answer[2] = {static_cast<int>(q::ReplaceFileIn(folder, "target", "new", 3)), errno};
      _exit(write(channel[1], answer, sizeof answer) == static_cast<ssize_t>(sizeof answer) ? 0 : 2);
    }
    close(channel[1]);
    int answer[2] = {-1, 0};
    const bool received = read(channel[0], answer, sizeof answer) == static_cast<ssize_t>(sizeof answer);
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(received && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(answer[0], static_cast<int>(q::FileReplacement::NotWritten));
    EXPECT_EQ(answer[1], EMFILE);
    std::string read;
    ASSERT_TRUE(q::SFile::readAll(wide(file), read));
    EXPECT_EQ(read, "old content");
  }

  // A copy of a system program, running: the kernel lets nobody write it.
  const std::string program = root + "/program";
  std::filesystem::copy_file("/bin/sleep", program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  std::string argument = "30";
  char* const argv[] = {const_cast<char*>(program.c_str()), &argument[0], nullptr};
  pid_t running = -1;
  if (posix_spawn(&running, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    GTEST_SKIP() << "cannot run a program from " << root;
  }
  struct Reap {
    pid_t pid;
    ~Reap() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reap{running};
  const int probe = open(program.c_str(), O_WRONLY | O_CLOEXEC);
  const int probeError = errno;
  if (probe >= 0) close(probe);
  if (probe >= 0 || probeError != ETXTBSY) {
    GTEST_SKIP() << "this kernel lets a running program's file be written";
  }
  const int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const std::string linked = root + "/linked";
  ASSERT_EQ(link(program.c_str(), linked.c_str()), 0);
  EXPECT_EQ(q::ReplaceFileIn(folder, "program", "new", 3), q::FileReplacement::Refused)
      << "with another link it cannot be replaced";
  EXPECT_EQ(errno, ETXTBSY);
  std::string read;
  ASSERT_TRUE(q::SFile::readAll(wide(linked), read));
  EXPECT_EQ(read.size(), std::filesystem::file_size("/bin/sleep"));
  ASSERT_EQ(unlink(linked.c_str()), 0);
  EXPECT_EQ(q::ReplaceFileIn(folder, "program", "new", 3), q::FileReplacement::Replaced);
  close(folder);
  ASSERT_TRUE(q::SFile::readAll(wide(program), read));
  EXPECT_TRUE(read == "new") << "the program's file holds the new content, not " << read.size() << " bytes";
  struct stat after {};
  ASSERT_EQ(stat(program.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0755u);
}

// A device is no file to replace: it is written as it stands, and a device
// that refuses the bytes is a failure.
TEST_F(FileTest, DevicesAreWrittenInPlace) {
  EXPECT_FALSE(q::SFile::writeAll(wide("/dev/full"), "x"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_TRUE(q::SFile::writeAll(wide("/dev/null"), "x"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_FALSE(q::SFile::writeAll(wide(root), "x")) << "a folder";
  EXPECT_TRUE(q::SFileSys::isDirectory(wide(root)));
}

// An attribute that changes between the question of its size and its read
// is asked for again, a bounded number of times: what is read is its value,
// never its size's worth of zero bytes. A read that gives fewer bytes than
// the size said is complete.
TEST(ExtendedAttributes, AnAttributeThatChangesWhileItIsReadIsAskedForAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> values;  // the attribute at each call; "!" the file system has none
    std::size_t hidden;               // bytes the size counts and the read leaves out
    bool growing;                     // the attribute grows by a byte at every call
    bool read;
    std::string expected;
  };
  const Case cases[] = {
      {"steady", {"abc"}, 0, false, true, "abc"},
      {"grew: the read answers ERANGE", {"ab", "abcdef"}, 0, false, true, "abcdef"},
      {"made: empty when sized, then a size answered", {"", "abc"}, 0, false, true, "abc"},
      {"shrank: the read answers another size", {"abcdef", "ab"}, 0, false, true, "ab"},
      {"steady and empty", {""}, 0, false, true, ""},
      {"none on this file system", {"!"}, 0, false, true, ""},
      {"the size counts bytes the read leaves out", {"abc"}, 23, false, true, "abc"},
      {"the size counts bytes of an empty one", {""}, 23, false, true, ""},
      {"grows at every call", {"a"}, 0, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t call = 0;
    // Answers as fgetxattr does, the attribute holding values[call] (the last one from then on).
    const auto read = [&](char* out, std::size_t size) -> ssize_t {
      if (call > 1000) {  // a read that asks without end
        errno = EIO;
        return -1;
      }
      std::string value = c.values[std::min(call, c.values.size() - 1)];
      if (c.growing) value += std::string(call, 'g');
      ++call;
      if (value == "!") {
        errno = ENOTSUP;
        return -1;
      }
      if (size == 0) return static_cast<ssize_t>(value.size() + c.hidden);
      if (size < value.size()) {
        errno = ERANGE;
        return -1;
      }
      std::copy(value.begin(), value.end(), out);
      return static_cast<ssize_t>(value.size());
    };
    std::string bytes = "stale";
    errno = 0;
    EXPECT_EQ(q::detail::ReadAttributeBytes(read, bytes), c.read);
    if (!c.read) {
      EXPECT_EQ(errno, ERANGE);
      EXPECT_EQ(call, 2u * q::detail::kAttributeReadAttempts) << "it asked a bounded number of times";
    }
    EXPECT_EQ(bytes, c.expected);
  }
}

TEST(AppendSlashToDir, AppendsOnlyWhenNoSeparatorEndsTheText) {
  struct Case {
    const char16_t* in;
    char16_t slash;
    const char16_t* out;
  };
  const Case cases[] = {
      {u"/srv/tmp", u'/', u"/srv/tmp/"},   {u"/srv/tmp/", u'/', u"/srv/tmp/"},
      {u"C:\\tmp", u'\\', u"C:\\tmp\\"},   {u"C:\\tmp\\", u'\\', u"C:\\tmp\\"},
      {u"/srv/tmp/", u'\\', u"/srv/tmp/"}, {u"", u'/', u""},
  };
  for (const Case& c : cases) {
    q::SWCharString dir(c.in);
    q::AppendSlashToDir(dir, c.slash);
    EXPECT_EQ(dir, q::SWCharString(c.out));
  }
}

}  // namespace
