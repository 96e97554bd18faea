// Helpers shared by the SDK's COM objects.
//
// RunCall wraps every member: it counts the call, lets the fault injector
// fail it, and turns a thrown RepositoryError or out-of-memory condition
// into a failing HRESULT with the thread's error object set, as the real
// SDK leaves a description behind for every failure.
#ifndef SDK_COM_COM_SUPPORT_H
#define SDK_COM_COM_SUPPORT_H

#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "com/com.h"
#include "sdk/repository/repository.h"

namespace sdk {

HRESULT ToHresult(ErrorKind kind);

template <class Body>
HRESULT RunCall(Repository& repo, const char* operation, const std::string& text, Body&& body) {
  repo.activity().countCall(operation);
  HRESULT injectedSuccess = S_OK;
  if (auto failure = repo.faults().check(operation, text)) {
    if (failure->hresult < 0) return com::SetErrorDescription(failure->hresult, failure->description.c_str());
    injectedSuccess = failure->hresult;
  }
  try {
    const HRESULT hr = body();
    return (hr == S_OK && injectedSuccess != S_OK) ? injectedSuccess : hr;
  } catch (const RepositoryError& e) {
    return com::SetErrorDescription(ToHresult(e.kind()), e.what());
  } catch (const CAtlException& e) {
    return com::SetErrorDescription(e.m_hr, "The SDK could not complete the call (out of memory).");
  } catch (const std::bad_alloc&) {
    return com::SetErrorDescription(E_OUTOFMEMORY, "The SDK could not complete the call (out of memory).");
  }
}

// Throws RepositoryError(NullPointer, E_POINTER) when an out parameter is null.
template <class T>
void RequireOut(T* out) {
  if (out == nullptr) throw RepositoryError(ErrorKind::NullPointer, "A required out parameter is null.");
}

// Hands a new COM object out through `out`: the body of every property that
// returns another object (a view, a collection, a service).
template <class Object, class Interface, class... Args>
HRESULT HandOutNew(Interface** out, Args&&... args) {
  RequireOut(out);
  *out = com::MakeComObject<Object>(std::forward<Args>(args)...).Detach();
  return S_OK;
}

// The VARIANT a VT_BYREF | VT_VARIANT points at, or `value` itself.
const VARIANT& Dereferenced(const VARIANT& value);

// UTF-16 (full length, NULs kept) to UTF-8 and back.
std::string ToUtf8(BSTR text);
std::string ToUtf8(const VARIANT& text);  // VT_BSTR (or by reference); throws InvalidArgument otherwise
// The same for naming a call to the fault injector: never throws ("" when
// the text cannot be converted).
std::string CallText(BSTR text) noexcept;
std::string CallText(const VARIANT& text) noexcept;
// A new BSTR for the caller; throws std::bad_alloc when it cannot be made.
BSTR NewBstr(const std::string& utf8);
void PutText(const std::string& utf8, BSTR* out);

// A 1-based item index from a VARIANT holding an integer (any integer type,
// by value or by reference). Throws InvalidArgument for anything else.
std::int32_t ItemIndex(const VARIANT& index);
// True when the VARIANT holds a text (by value or by reference).
bool HoldsText(const VARIANT& value);
// Throws IndexOutOfRange (DISP_E_BADINDEX) when index is outside 1..count.
void CheckIndex(std::int32_t index, std::size_t count);

// Bytes from a VARIANT holding VT_ARRAY | VT_UI1, or the content of the
// local file a VT_BSTR names. `name` receives the file's name (the last path
// part) or "" for bytes.
std::vector<unsigned char> ReadBytes(const VARIANT& source, std::string& name);
void WriteLocalFile(const std::string& path, const std::vector<unsigned char>& bytes);
// A VT_ARRAY | VT_UI1 VARIANT (lower bound 0) holding the bytes.
void PutBytes(const std::vector<unsigned char>& bytes, VARIANT* out);

// "#<id>" to the id; throws InvalidArgument otherwise.
std::int32_t ParsePrincipalText(const std::string& text);

}  // namespace sdk

#endif  // SDK_COM_COM_SUPPORT_H
