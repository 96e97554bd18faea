// The server's directories and files.
//
// Everything lies under one server directory: the setting TESSARAN_SERVER_DIR
// (an absolute path), or, when it is not set, $XDG_DATA_HOME/tessaran/server
// (~/.local/share/tessaran/server). A relative TESSARAN_SERVER_DIR, or no
// home directory to fall back on, leaves the server directory unknown, and
// the functions below then fail. Paths are Linux paths: '/' separates
// components and '\' is an ordinary character.
//
//   <server>/bin    GetBinDir: the server's programs
//   <server>/apps/  GetServerAppsServerFolder: files the applications write
//   <server>/conf/  GetServerConfPath: local configuration files
#ifndef LQTOOLS_PATHS_H
#define LQTOOLS_PATHS_H

#include <cstddef>
#include <string>

#include "talvoc/zq_utf8string.h"

// `dir` := "<server>/bin", without a trailing '/'. False when the server
// directory is unknown. The directory need not exist.
bool GetBinDir(zq_utf8string& dir);

// "<server>/apps/", with its trailing '/' so that a name can follow directly;
// the folder is created (with any missing parent) when it is missing. Empty
// when the server directory is unknown.
zq_utf8string GetServerAppsServerFolder();

// `path` := "<server>/conf/" + `name`. A name is relative to the
// configuration folder; one leading '/' is allowed and means the same
// ("/conf-syst/a.xml" and "conf-syst/a.xml" are one file). Repeated '/'
// collapse. False, with `path` emptied, for a name that could leave the
// folder or names nothing: empty, a "." or ".." component, a NUL byte.
bool GetServerConfPath(const zq_utf8string& name, zq_utf8string& path);

// Creates or replaces the file `path` with `length` bytes (NULs included).
// The path must be absolute and lie inside the server directory as written
// (it starts with the server directory and a '/'); no component may be "." or
// "..", and no symbolic link is followed on the way, so a link inside the
// tree cannot lead the write outside it; what stands at the path must be a
// regular file or nothing. Missing folders are not created. The bytes go to
// a temporary file in the same folder, which is flushed and then renamed
// over the old file (keeping its permissions): a write that fails (full
// disk, size limit) leaves the old file whole and no temporary file behind.
// False when the path is refused or the file cannot be written whole (out of
// memory too, errno ENOMEM); it never throws.
bool WriteFile(const zq_utf8string& path, const void* bytes, std::size_t length);

namespace lqtools {
// Writes every byte to the open descriptor, going on after interruptions;
// false on the first failed or empty write.
bool WriteAll(int fd, const unsigned char* bytes, std::size_t length);
}  // namespace lqtools

namespace PX_FILE_HELPER {

// Removes `dir` and everything under it; symbolic links are removed, never
// followed. A directory that does not exist is no error. Refused: an empty or
// relative path, "/", and a path with a "." or ".." component. False, with
// the reason in `err`, when refused or when something could not be removed.
bool RemoveDir(const zq_utf8string& dir, zq_utf8string& err);

}  // namespace PX_FILE_HELPER

namespace lqtools {
namespace test {

// Replaces the server directory for the process (an absolute path); an empty
// text restores the setting. Returns the previous replacement.
std::string SetServerDir(std::string dir);

}  // namespace test
}  // namespace lqtools

#endif  // LQTOOLS_PATHS_H
