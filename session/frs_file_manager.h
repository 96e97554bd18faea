// FRSFileManager: the attached files of one repository object.
//
// Each member holds the object with one extra reference for the call, works
// on the object's attached-files collection (numbered from 1) and answers 0
// on success, E_FAIL on every failure with `err` emptied (a failed SDK call
// leaves its description in the thread's error object for the caller's
// report). A null object, an empty path or an index below 1 fails before any
// SDK call. Nothing is committed: the caller commits the collection that holds
// the object, so a file added before that commit is not counted yet.
#ifndef TESSARAN_SESSION_FRS_FILE_MANAGER_H
#define TESSARAN_SESSION_FRS_FILE_MANAGER_H

#include "com/com.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"

namespace infostorhelper {

class FRSFileManager {
 public:
  virtual ~FRSFileManager() = default;

  // Replaces file `index` with the local file at `path`; adds it as a new file
  // when the object has no file yet. An index beyond the object's files fails.
  HRESULT ModifyFile(ISInfoObject* object, int& index, const zq_utf8string& path, zq_utf8string& err);
  // Adds the local file at `path` as a new attached file.
  HRESULT AddFile(ISInfoObject* object, const zq_utf8string& path, zq_utf8string& err);
  // Copies attached file `index` to the local file at `path`.
  HRESULT ImportFile(ISInfoObject* object, int& index, const zq_utf8string& path, zq_utf8string& err);
};

}  // namespace infostorhelper

#endif  // TESSARAN_SESSION_FRS_FILE_MANAGER_H
