/*
 * Counts each thread's apartment entries in a thread-local record. CoInitializeEx nests entries
 * only under the same model, and the last CoUninitialize clears the thread's error object.
 */
#include "com/apartment.h"

#include "com/errorinfo.h"
#if TESSARAN_TEST_SEAMS
#include "com/test_hooks.h"
#endif

namespace {

struct ApartmentState {
  int depth = 0;
  DWORD model = COINIT_MULTITHREADED;
};
thread_local ApartmentState t_apartment;

}  // namespace

HRESULT CoInitializeEx(void* reserved, DWORD coinit) {
  if (reserved != nullptr) return E_INVALIDARG;
  // Only the COINIT_APARTMENTTHREADED bit picks the model, so other flag bits are ignored: 0x6
  // counts as single-threaded.
  const DWORD model = coinit & COINIT_APARTMENTTHREADED;
  if (t_apartment.depth > 0) {
    if (t_apartment.model != model) return RPC_E_CHANGED_MODE;
    ++t_apartment.depth;
    return S_FALSE;
  }
  t_apartment.model = model;
  t_apartment.depth = 1;
  return S_OK;
}

void CoUninitialize() {
  if (t_apartment.depth == 0) return;
  if (--t_apartment.depth == 0) SetErrorInfo(0, nullptr);
}

#if TESSARAN_TEST_SEAMS
namespace com_test {
int ApartmentDepth() { return t_apartment.depth; }
}  // namespace com_test
#endif
