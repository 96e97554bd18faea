/*
 * Serves the attached-file views of a working object from its file list (working.files), its
 * staged additions (addedFiles) and its staged deletions (deletedFiles). FilesObject counts,
 * indexes and deletes over working.files, while Add stages a new file with an id from the
 * repository. FileObject keeps only a file id and looks it up on every call, first in
 * working.files and then in addedFiles, so it can reach both listed and staged files.
 */
#include "sdk/com/files_object.h"

#include <algorithm>

namespace sdk {

HRESULT FilesObject::get_Count(LONG* count) {
  return Call("ISFiles::get_Count", "", [&](WorkingObject& o) {
    RequireOut(count);
    *count = static_cast<LONG>(o.working.files.size());
    return S_OK;
  });
}

HRESULT FilesObject::get_Item(VARIANT index, ISFile** file) {
  return Call("ISFiles::get_Item", "", [&](WorkingObject& o) {
    // The out pointer is checked and cleared before the index is read, so a bad index leaves the
    // caller holding null.
    RequireOut(file);
    *file = nullptr;
    const std::int32_t i = ItemIndex(index);
    CheckIndex(i, o.working.files.size());
    return HandOutNew<FileObject>(file, session_, owner_,
                                  o.working.files[static_cast<std::size_t>(i - 1)].fileId);
  });
}

HRESULT FilesObject::Add(VARIANT source, LONG /*flag*/, VARIANT /*reserved*/, ISFile** file) {
  return Call("ISFiles::Add", CallText(source), [&](WorkingObject& o) {
    if (file != nullptr) *file = nullptr;
    AttachedFile added;
    added.bytes = ReadBytes(source, added.name);
    // Byte arrays carry no name, so one is numbered from both lists, e.g. 2 files plus 1 added
    // gives "file4".
    if (added.name.empty())
      added.name = "file" + std::to_string(o.working.files.size() + o.addedFiles.size() + 1);
    // This id is how a FileObject finds the entry again in addedFiles.
    added.fileId = session_->repository->newFileId();
    o.addedFiles.push_back(added);
    if (file != nullptr) *file = com::MakeComObject<FileObject>(session_, owner_, added.fileId).Detach();
    return S_OK;
  });
}

HRESULT FilesObject::Delete(VARIANT index) {
  return Call("ISFiles::Delete", "", [&](WorkingObject& o) {
    const std::int32_t i = ItemIndex(index);
    CheckIndex(i, o.working.files.size());
    // Only records the id; the entry stays in working.files, so this view's Count and Item still
    // include it.
    o.deletedFiles.insert(o.working.files[static_cast<std::size_t>(i - 1)].fileId);
    return S_OK;
  });
}

AttachedFile& FileObject::find(WorkingObject& o) {
  auto match = [&](const AttachedFile& f) { return f.fileId == fileId_; };
  auto it = std::find_if(o.working.files.begin(), o.working.files.end(), match);
  if (it != o.working.files.end()) return *it;
  auto added = std::find_if(o.addedFiles.begin(), o.addedFiles.end(), match);
  if (added != o.addedFiles.end()) return *added;
  // Reached when the id is in neither list.
  throw RepositoryError(ErrorKind::NotFound, "The file no longer exists.");
}

HRESULT FileObject::get_Name(BSTR* name) {
  return Call("ISFile::get_Name", "", [&](WorkingObject& o) {
    PutText(find(o).name, name);
    return S_OK;
  });
}

HRESULT FileObject::get_Size(LONG* bytes) {
  return Call("ISFile::get_Size", "", [&](WorkingObject& o) {
    RequireOut(bytes);
    *bytes = static_cast<LONG>(find(o).bytes.size());
    return S_OK;
  });
}

HRESULT FileObject::Copy(VARIANT* destination) {
  // The destination is read for the call text only when it is non-null; RequireOut then refuses a
  // null one.
  return Call("ISFile::Copy", destination ? CallText(*destination) : std::string(), [&](WorkingObject& o) {
    RequireOut(destination);
    const AttachedFile& f = find(o);
    // A text writes the bytes to that local path. An empty, null or VT_ERROR VARIANT (the form an
    // omitted optional argument takes) receives the bytes as an array instead.
    if (HoldsText(*destination)) {
      WriteLocalFile(ToUtf8(*destination), f.bytes);
    } else if (destination->vt == VT_EMPTY || destination->vt == VT_NULL || destination->vt == VT_ERROR) {
      PutBytes(f.bytes, destination);
    } else {
      throw RepositoryError(ErrorKind::InvalidArgument, "Copy needs an empty VARIANT or a local path.");
    }
    return S_OK;
  });
}

HRESULT FileObject::Replace(VARIANT source, VARIANT /*reserved*/) {
  return Call("ISFile::Replace", CallText(source), [&](WorkingObject& o) {
    AttachedFile& f = find(o);
    std::string name;
    // The name ReadBytes reports is discarded, so the file keeps its name; the bytes change in
    // place in whichever list holds the entry.
    f.bytes = ReadBytes(source, name);
    return S_OK;
  });
}

}  // namespace sdk
