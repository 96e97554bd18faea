// TemporaryFiles (32-bit line): the framework's temporary-files service. It
// names the server's temporary directory, where components make their own
// sub-directories; the directory belongs to the service, and what a
// component makes inside it belongs to that component.
//
// Initialize(name, cmsName) makes the instance (once; later calls keep it)
// and creates the directory: the setting TESSARAN_SERVER_TEMP_DIR when it
// holds an absolute path, else $TMPDIR (or /tmp) + "/tessaran-<uid>/srvtmp".
// test::SetServerTempDirectory puts a test's own folder in its place. Throws
// std::runtime_error when the directory cannot be made. GetInstance() is null
// before Initialize. GetServerTempDirectory() gives the path without a
// trailing '/'.
#ifndef RENDOHELPER_TEMPORARY_FILES_H
#define RENDOHELPER_TEMPORARY_FILES_H

#ifdef TESSARAN_LINE32

#include "quastelw/swcharstring.h"
#include "rendohelper/namespace.h"

namespace RENDO_NS {

class TemporaryFiles {
 public:
  static void Initialize(const QUASTEL_NS::SWCharString& name, const QUASTEL_NS::SWCharString& cmsName);
  static TemporaryFiles* GetInstance();
  QUASTEL_NS::SWCharString GetServerTempDirectory() const;

  // Tests: the directory the service names from now on (an absolute path;
  // empty restores the default), for the instance too.
  struct test {
    static void SetServerTempDirectory(const QUASTEL_NS::SWCharString& dir);
    static void Reset();  // forget the instance
  };

 private:
  TemporaryFiles() = default;
};

}  // namespace RENDO_NS

#endif  // TESSARAN_LINE32

#endif  // RENDOHELPER_TEMPORARY_FILES_H
