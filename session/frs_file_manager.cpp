// Placeholder: the members of this file are being written.
#include "session/frs_file_manager.h"

namespace infostorhelper {
HRESULT FRSFileManager::ModifyFile(ISInfoObject*, int&, const zq_utf8string&, zq_utf8string&) { return E_FAIL; }
HRESULT FRSFileManager::AddFile(ISInfoObject*, const zq_utf8string&, zq_utf8string&) { return E_FAIL; }
HRESULT FRSFileManager::ImportFile(ISInfoObject*, int&, const zq_utf8string&, zq_utf8string&) { return E_FAIL; }
}  // namespace infostorhelper
