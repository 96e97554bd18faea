// FRSFileManager: adds, replaces and copies the attached files of one
// repository object. It reports no text of its own: the SDK's error object
// still holds the reason of a failed call, and the caller turns E_FAIL into
// its own report with that description.
#include "session/frs_file_manager.h"

#include "session/text_conversion.h"

namespace infostorhelper {

namespace {

// The answer of every failure: no text, E_FAIL.
HRESULT Fail(zq_utf8string& err) {
  err = "";
  return E_FAIL;
}

// The local path as the SDK takes it: a VARIANT holding its wide text.
CComVariant PathVariant(const zq_utf8string& path) {
  BSTR text = Utf8ToBstr(path);
  if (text == nullptr) AtlThrow(E_OUTOFMEMORY);
  CComVariant value;
  value.vt = VT_BSTR;
  value.bstrVal = text;
  return value;
}

// Adds the local file named by `path` to `files` as a new attached file.
HRESULT AddPath(ISFiles* files, const CComVariant& path) {
  CComPtr<ISFile> added;
  return files->Add(path, -1, CComVariant(), &added);
}

}  // namespace

HRESULT FRSFileManager::ModifyFile(ISInfoObject* object, int& index, const zq_utf8string& path,
                                   zq_utf8string& err) {
  // Files are numbered from 1: a lower index names no file.
  if (object == nullptr || path.empty() || index < 1) return Fail(err);
  const CComPtr<ISInfoObject> held(object);
  const CComVariant source = PathVariant(path);
  CComPtr<ISFiles> files;
  if (FAILED(held->get_Files(&files)) || files == nullptr) return Fail(err);
  LONG count = 0;
  if (FAILED(files->get_Count(&count))) return Fail(err);
  if (count == 0) return FAILED(AddPath(files, source)) ? Fail(err) : S_OK;
  if (index > count) return Fail(err);
  CComPtr<ISFile> file;
  if (FAILED(files->get_Item(CComVariant(static_cast<uint32_t>(index)), &file)) || file == nullptr) {
    return Fail(err);
  }
  if (FAILED(file->Replace(source, CComVariant()))) return Fail(err);
  return S_OK;
}

HRESULT FRSFileManager::AddFile(ISInfoObject* object, const zq_utf8string& path, zq_utf8string& err) {
  if (object == nullptr || path.empty()) return Fail(err);
  const CComPtr<ISInfoObject> held(object);
  const CComVariant source = PathVariant(path);
  CComPtr<ISFiles> files;
  if (FAILED(held->get_Files(&files)) || files == nullptr) return Fail(err);
  return FAILED(AddPath(files, source)) ? Fail(err) : S_OK;
}

HRESULT FRSFileManager::ImportFile(ISInfoObject* object, int& index, const zq_utf8string& path,
                                   zq_utf8string& err) {
  if (object == nullptr || path.empty() || index < 1) return Fail(err);
  const CComPtr<ISInfoObject> held(object);
  CComPtr<ISFiles> files;
  if (FAILED(held->get_Files(&files)) || files == nullptr) return Fail(err);
  CComPtr<ISFile> file;
  if (FAILED(files->get_Item(CComVariant(static_cast<int32_t>(index)), &file)) || file == nullptr) {
    return Fail(err);
  }
  // Given a path, the file's copy writes the file there.
  CComVariant destination = PathVariant(path);
  if (FAILED(file->Copy(&destination))) return Fail(err);
  return S_OK;
}

}  // namespace infostorhelper
