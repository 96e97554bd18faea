// COM views of an object's attached files (ISFiles) and of one file (ISFile).
#ifndef SDK_COM_FILES_OBJECT_H
#define SDK_COM_FILES_OBJECT_H

#include <cstdint>

#include "com/com.h"
#include "sdk/com/bound_object.h"
#include "sdk/com/store_interfaces.h"

namespace sdk {

// Count, Item and Delete index working.files from 1; Add stages a file and hands out a FileObject
// for it when given an out pointer.
class FilesObject : public com::ComObject<ISFiles>, private BoundObject {
 public:
  FilesObject(SessionPtr session, WorkingObjectPtr owner)
      : BoundObject(std::move(session), std::move(owner)) {}
  HRESULT get_Count(LONG* count) override;
  HRESULT get_Item(VARIANT index, ISFile** file) override;
  HRESULT Add(VARIANT source, LONG flag, VARIANT reserved, ISFile** file) override;
  HRESULT Delete(VARIANT index) override;
};

// Holds the working object and a file id rather than the file itself, so each call resolves the
// file anew under the object's mutex.
class FileObject : public com::ComObject<ISFile>, private BoundObject {
 public:
  FileObject(SessionPtr session, WorkingObjectPtr owner, std::uint64_t fileId)
      : BoundObject(std::move(session), std::move(owner)), fileId_(fileId) {}
  HRESULT get_Name(BSTR* name) override;
  HRESULT get_Size(LONG* bytes) override;
  HRESULT Copy(VARIANT* destination) override;
  HRESULT Replace(VARIANT source, VARIANT reserved) override;

 private:
  // Returns the entry with fileId_ from working.files or else addedFiles, and throws NotFound when
  // neither has it.
  AttachedFile& find(WorkingObject& object);
  // Matched against AttachedFile::fileId in both lists.
  std::uint64_t fileId_;
};

}  // namespace sdk

#endif  // SDK_COM_FILES_OBJECT_H
