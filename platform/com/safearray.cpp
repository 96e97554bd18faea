// SAFEARRAY storage: the descriptor lives in a block that also records the
// element type; the elements are one zeroed allocation.
#include "com/safearray.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "com/detail/allocation.h"
#include "com/detail/vartypes.h"

namespace {

// A hidden header sits in front of every SAFEARRAY handed out, so the element type travels with
// the array without any extra field in SAFEARRAY itself.
struct ArrayBlock {
  VARTYPE vt;
  SAFEARRAY array;
};

// Steps back from the public SAFEARRAY to the block around it. This is valid only for arrays made
// by SafeArrayCreate, because it assumes the SAFEARRAY is the array member of an ArrayBlock.
ArrayBlock* BlockOf(SAFEARRAY* array) {
  return reinterpret_cast<ArrayBlock*>(reinterpret_cast<char*>(array) - offsetof(ArrayBlock, array));
}

VARTYPE ElementType(SAFEARRAY* array) { return BlockOf(array)->vt; }

// Every array gets FADF_HAVEVARTYPE because the block always records vt. The extra bit names the
// kind of element whose contents the array owns.
USHORT FeaturesFor(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
      return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
      return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
      return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
      return FADF_HAVEVARTYPE;
  }
}

// offset counts elements, not bytes. For example, offset 3 with cbElements 8 gives byte 24 of
// pvData.
char* ElementAt(SAFEARRAY* array, std::size_t offset) {
  return static_cast<char*>(array->pvData) + offset * array->cbElements;
}

// Frees what one element holds and zeroes it.
void ClearElement(VARTYPE vt, char* element) {
  // Owned contents are released first: a BSTR is freed, an interface reference is dropped and a
  // variant is cleared. The slot is then zeroed, so it reads as a null or VT_EMPTY element again.
  switch (vt) {
    case VT_BSTR: {
      BSTR text;
      std::memcpy(&text, element, sizeof text);
      SysFreeString(text);
      break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      IUnknown* object;
      std::memcpy(&object, element, sizeof object);
      if (object != nullptr) object->Release();
      break;
    }
    case VT_VARIANT:
      VariantClear(reinterpret_cast<VARIANT*>(element));
      break;
    default:
      break;
  }
  std::memset(element, 0, com::detail::ValueSize(vt));
}

// Writes a copy of `source` (an element of type vt, laid out as stored) into
// `target`, which holds nothing.
HRESULT CopyElement(VARTYPE vt, const void* source, void* target) {
  // A BSTR is duplicated by byte length, so embedded zero units survive, and a null BSTR stays
  // null without allocating. Interfaces share the same object with one more reference.
  switch (vt) {
    case VT_BSTR: {
      BSTR text;
      std::memcpy(&text, source, sizeof text);
      BSTR copy = nullptr;
      if (text != nullptr) {
        copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
        if (copy == nullptr) return E_OUTOFMEMORY;
      }
      std::memcpy(target, &copy, sizeof copy);
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      IUnknown* object;
      std::memcpy(&object, source, sizeof object);
      if (object != nullptr) object->AddRef();
      std::memcpy(target, &object, sizeof object);
      return S_OK;
    }
    case VT_VARIANT: {
      VARIANT* out = static_cast<VARIANT*>(target);
      // target holds nothing valid yet, so it is made VT_EMPTY before VariantCopy clears it.
      VariantInit(out);
      return VariantCopy(out, static_cast<const VARIANT*>(source));
    }
    default:
      std::memcpy(target, source, com::detail::ValueSize(vt));
      return S_OK;
  }
}

// The element offset for `indices`, or DISP_E_BADINDEX.
HRESULT OffsetOf(SAFEARRAY* array, const LONG* indices, std::size_t& offset) {
  // Only indices[0] is read, since arrays here have one dimension.
  if (indices == nullptr) return E_INVALIDARG;
  const SAFEARRAYBOUND& bound = array->rgsabound[0];
  // The difference is taken in 64 bits so extreme LONG values cannot wrap. For example, with
  // lLbound 5 and 3 elements, index 7 gives offset 2, while 4 and 8 give DISP_E_BADINDEX.
  const std::int64_t relative = static_cast<std::int64_t>(indices[0]) - bound.lLbound;
  if (relative < 0 || relative >= static_cast<std::int64_t>(bound.cElements)) return DISP_E_BADINDEX;
  offset = static_cast<std::size_t>(relative);
  return S_OK;
}

// The lock count is touched from any thread holding the array.
ULONG LoadLocks(SAFEARRAY* array) { return __atomic_load_n(&array->cLocks, __ATOMIC_ACQUIRE); }

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
  if (dims != 1 || bounds == nullptr || !com::detail::IsElementType(vt)) return nullptr;
  const SAFEARRAYBOUND bound = bounds[0];
  // The upper bound (lower + count - 1) must be a LONG too.
  const std::int64_t upper = static_cast<std::int64_t>(bound.lLbound) + bound.cElements - 1;
  // For example, lLbound 0x7FFFFFFF with 2 elements gives an upper bound past the LONG maximum,
  // and an empty array at the lowest LONG bound gives one below the minimum; both are refused.
  if (upper > std::numeric_limits<LONG>::max() || upper < std::numeric_limits<LONG>::min()) return nullptr;
  const std::size_t element_size = com::detail::ValueSize(vt);
  // This keeps the element count times the element size from wrapping size_t when the byte count
  // is computed.
  if (bound.cElements > std::numeric_limits<std::size_t>::max() / element_size) return nullptr;
  // A refusal here fails creation before any memory is taken, so there is nothing to undo.
  if (!com::detail::TakeAllocation()) return nullptr;

  auto* block = new (std::nothrow) ArrayBlock{};
  if (block == nullptr) return nullptr;
  // At least one byte, so an empty array still has a data pointer to hand out.
  const std::size_t bytes = bound.cElements == 0 ? 1 : bound.cElements * element_size;
  void* data = std::calloc(bytes, 1);
  if (data == nullptr) {
    delete block;
    return nullptr;
  }
  block->vt = vt;
  SAFEARRAY& array = block->array;
  array.cDims = 1;
  array.fFeatures = FeaturesFor(vt);
  array.cbElements = static_cast<ULONG>(element_size);
  array.cLocks = 0;
  array.pvData = data;
  array.rgsabound[0] = bound;
  // The live-array count rises only once the array is complete; SafeArrayDestroy lowers it.
  com::detail::g_live_safearrays.fetch_add(1, std::memory_order_relaxed);
  return &array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lower_bound, ULONG count) {
  const SAFEARRAYBOUND bound{count, lower_bound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (array == nullptr) return S_OK;
  // The lock count is checked before anything is freed, so a locked array comes back intact.
  if (LoadLocks(array) != 0) return DISP_E_ARRAYISLOCKED;
  const VARTYPE vt = ElementType(array);
  // Each element's contents are released before the storage goes, so strings, references and
  // variant contents are not leaked.
  for (std::size_t i = 0; i < array->rgsabound[0].cElements; ++i) ClearElement(vt, ElementAt(array, i));
  std::free(array->pvData);
  delete BlockOf(array);
  com::detail::g_live_safearrays.fetch_sub(1, std::memory_order_relaxed);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (array == nullptr) return S_OK;
  const VARTYPE vt = ElementType(array);
  // The copy gets the same bound and element type. Any failure to create it is reported as
  // E_OUTOFMEMORY.
  SAFEARRAY* copy = SafeArrayCreate(vt, 1, array->rgsabound);
  if (copy == nullptr) return E_OUTOFMEMORY;
  for (std::size_t i = 0; i < array->rgsabound[0].cElements; ++i) {
    const HRESULT hr = CopyElement(vt, ElementAt(array, i), ElementAt(copy, i));
    // The elements not yet copied are still zero, so destroying the partial copy frees only what
    // was already copied.
    if (FAILED(hr)) {
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *out = copy;
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  // The compare-exchange reloads locks whenever it fails, so the 65535 limit is rechecked against
  // the current count on every retry.
  ULONG locks = LoadLocks(array);
  do {
    // The platform's limit on nested locks.
    if (locks >= 65535) return E_UNEXPECTED;
  } while (!__atomic_compare_exchange_n(&array->cLocks, &locks, locks + 1, true, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE));
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  ULONG locks = LoadLocks(array);
  do {
    // An unlock is never allowed to take the count below zero.
    if (locks == 0) return E_UNEXPECTED;
  } while (!__atomic_compare_exchange_n(&array->cLocks, &locks, locks - 1, true, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE));
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (array == nullptr || data == nullptr) return E_INVALIDARG;
  // The lock taken here must be undone with SafeArrayUnaccessData. Until then, SafeArrayDestroy
  // refuses the array.
  const HRESULT hr = SafeArrayLock(array);
  if (FAILED(hr)) return hr;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* out) {
  if (array == nullptr || out == nullptr) return E_INVALIDARG;
  std::size_t offset = 0;
  // The index is checked before locking, so a bad index leaves the lock count untouched.
  HRESULT hr = OffsetOf(array, indices, offset);
  if (FAILED(hr)) return hr;
  // The lock is held for the duration of the copy, so the array cannot be destroyed while its
  // element is read.
  hr = SafeArrayLock(array);
  if (FAILED(hr)) return hr;
  hr = CopyElement(ElementType(array), ElementAt(array, offset), out);
  SafeArrayUnlock(array);
  return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value) {
  if (array == nullptr) return E_INVALIDARG;
  const VARTYPE vt = ElementType(array);
  // A BSTR or interface element is passed as the pointer itself (null allowed).
  const bool by_pointer = vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH;
  // For BSTR and interface elements, a null value means storing null. For other types, value must
  // point at the data.
  if (value == nullptr && !by_pointer) return E_INVALIDARG;
  std::size_t offset = 0;
  HRESULT hr = OffsetOf(array, indices, offset);
  if (FAILED(hr)) return hr;

  // Make the new element completely before the old one is freed, so a failed
  // copy leaves the array as it was and a value taken from the array itself
  // stays valid while it is copied.
  alignas(VARIANT) char fresh[sizeof(VARIANT)] = {};
  // CopyElement reads the bytes as they are stored. For pointer types those bytes are the pointer
  // itself, so the address of the parameter holding it is passed.
  const void* source = by_pointer ? static_cast<const void*>(&value) : value;
  // fresh is zeroed and is as large as a VARIANT, which holds any element type.
  hr = CopyElement(vt, source, fresh);
  if (FAILED(hr)) return hr;
  hr = SafeArrayLock(array);
  if (FAILED(hr)) {
    // If locking fails, the prepared copy is released, so nothing leaks and the array is
    // unchanged.
    ClearElement(vt, fresh);
    return hr;
  }
  char* element = ElementAt(array, offset);
  ClearElement(vt, element);
  // Ownership moves into the array with the bytes, so fresh is not cleared afterwards.
  std::memcpy(element, fresh, array->cbElements);
  SafeArrayUnlock(array);
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lower_bound) {
  if (array == nullptr || lower_bound == nullptr) return E_INVALIDARG;
  // Dimensions are numbered from 1, so only 1 is accepted.
  if (dim != 1) return DISP_E_BADINDEX;
  *lower_bound = array->rgsabound[0].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upper_bound) {
  if (array == nullptr || upper_bound == nullptr) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  // The sum is computed in 64 bits; creation guaranteed that it fits a LONG. For example, lLbound
  // -2 with 5 elements gives 2, and an empty array with lLbound 0 gives -1.
  const SAFEARRAYBOUND& bound = array->rgsabound[0];
  *upper_bound = static_cast<LONG>(static_cast<std::int64_t>(bound.lLbound) + bound.cElements - 1);
  return S_OK;
}

// A null array reports 0 rather than failing.
UINT SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }

UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array == nullptr ? 0 : array->cbElements; }

// The type is read from the hidden block, not from the fFeatures bits.
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
  if (array == nullptr || vt == nullptr) return E_INVALIDARG;
  *vt = ElementType(array);
  return S_OK;
}
