// A temporary server directory for one test: the tool library's server
// folders point into it while the object lives, and it is removed after.
#ifndef TESTS_DASHBOARDS_SERVER_FOLDER_H
#define TESTS_DASHBOARDS_SERVER_FOLDER_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "lqtools/paths.h"

namespace dashboard_testing {

class ServerFolder {
 public:
  ServerFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaran-server-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in the buffer in place and creates the directory; root_
    // takes that name only when the call succeeds.
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    // SetServerDir returns the setting in force before, which is kept so the destructor can put it
    // back.
    previous_ = lqtools::test::SetServerDir(root_);
  }
  ~ServerFolder() {
    // The old server directory is restored before the tree is removed; the error_code overload
    // keeps remove_all from throwing out of the destructor.
    lqtools::test::SetServerDir(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // Copies are refused: two owners would each restore the setting and delete the same directory.
  ServerFolder(const ServerFolder&) = delete;
  ServerFolder& operator=(const ServerFolder&) = delete;

  const std::string& root() const { return root_; }
  std::string exportFolder(const std::string& sub) const { return root_ + "/apps/exportlist/" + sub; }

  static void write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string root_;
  std::string previous_;
};

}  // namespace dashboard_testing

#endif  // TESTS_DASHBOARDS_SERVER_FOLDER_H
