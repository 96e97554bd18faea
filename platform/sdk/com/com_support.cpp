/*
 * Converts between repository and COM forms for the SDK's objects: error kinds to HRESULTs, BSTR
 * and VARIANT text to UTF-8 and back, VARIANT indexes checked against 1-based collections, and
 * file content moved between VARIANTs, local files and byte vectors. Each VARIANT reader first
 * unwraps a VT_BYREF | VT_VARIANT through Dereferenced. Failures are thrown as RepositoryError for
 * RunCall to turn into an HRESULT with an error description.
 */
#include "sdk/com/com_support.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "quastelw/file.h"
#include "quastelw/swcharstring.h"
#include "sdk/com/sdk_errors.h"

namespace sdk {

HRESULT ToHresult(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::QuerySyntax:
      return SDK_E_QUERY_SYNTAX;
    case ErrorKind::NotFound:
      return SDK_E_NOT_FOUND;
    case ErrorKind::AccessDenied:
      return E_ACCESSDENIED;
    case ErrorKind::Locked:
      return SDK_E_LOCKED;
    case ErrorKind::Conflict:
      return SDK_E_CONFLICT;
    case ErrorKind::InvalidArgument:
      return E_INVALIDARG;
    case ErrorKind::NullPointer:
      return E_POINTER;
    case ErrorKind::ReadOnly:
      return SDK_E_READ_ONLY;
    case ErrorKind::LogonFailed:
      return SDK_E_LOGON_FAILED;
    case ErrorKind::Unsupported:
      return E_NOTIMPL;
    case ErrorKind::IndexOutOfRange:
      return DISP_E_BADINDEX;
    case ErrorKind::Failed:
      return E_FAIL;
  }
  // Reached only for a value outside the listed enumerators.
  return E_FAIL;
}

std::string ToUtf8(BSTR text) {
  if (text == nullptr) return std::string();
  // Converts using the BSTR's stored length, so embedded NULs are kept.
  return QUASTEL_NS::SWCharString(text, SysStringLen(text)).toUTF8String().str();
}

const VARIANT& Dereferenced(const VARIANT& v) {
  // Unwraps one level only; when pvarVal is null, the wrapper itself is returned and matches no
  // other type check.
  if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal != nullptr) return *v.pvarVal;
  return v;
}

bool HoldsText(const VARIANT& raw) {
  const VARIANT& v = Dereferenced(raw);
  return v.vt == VT_BSTR || v.vt == (VT_BYREF | VT_BSTR);
}

std::string ToUtf8(const VARIANT& raw) {
  const VARIANT& v = Dereferenced(raw);
  if (v.vt == VT_BSTR) return ToUtf8(v.bstrVal);
  // A by-reference BSTR with a null pointer falls through to the error.
  if (v.vt == (VT_BYREF | VT_BSTR) && v.pbstrVal != nullptr) return ToUtf8(*v.pbstrVal);
  throw RepositoryError(ErrorKind::InvalidArgument, "A text was expected.");
}

std::string CallText(BSTR text) noexcept {
  try {
    return ToUtf8(text);
  } catch (...) {
    // Any failure, including out-of-memory, gives "", so naming a call for the fault injector
    // never fails that call.
    return std::string();
  }
}

std::string CallText(const VARIANT& text) noexcept {
  try {
    // A non-text VARIANT gives "" instead of the InvalidArgument that ToUtf8 would throw.
    return HoldsText(text) ? ToUtf8(text) : std::string();
  } catch (...) {
    return std::string();
  }
}

BSTR NewBstr(const std::string& utf8) {
  const QUASTEL_NS::SWCharString wide = QUASTEL_NS::SWCharString::fromUTF8String(zq_utf8string(utf8));
  BSTR out = SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.length()));
  // Throwing bad_alloc lets RunCall report E_OUTOFMEMORY.
  if (out == nullptr) throw std::bad_alloc();
  return out;
}

void PutText(const std::string& utf8, BSTR* out) {
  RequireOut(out);
  *out = NewBstr(utf8);
}

std::int32_t ItemIndex(const VARIANT& raw) {
  const VARIANT& v = Dereferenced(raw);
  // Arrays, texts, empty, null, objects and booleans are refused before conversion, so
  // VariantChangeType cannot coerce a text such as "3" or a VARIANT_TRUE into an index. Other
  // types are converted to VT_I4, and a failed conversion ends in the same error.
  if ((v.vt & VT_ARRAY) == 0 && v.vt != VT_BSTR && v.vt != VT_EMPTY && v.vt != VT_NULL &&
      v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN && v.vt != VT_BOOL) {
    VARIANT converted;
    VariantInit(&converted);
    if (SUCCEEDED(VariantChangeType(&converted, &v, 0, VT_I4))) return converted.lVal;
  }
  throw RepositoryError(ErrorKind::InvalidArgument, "An item index must be an integer.");
}

void CheckIndex(std::int32_t index, std::size_t count) {
  // Indexes are 1-based: with count 3, only 1, 2 and 3 pass, and no index passes for an empty
  // collection.
  if (index < 1 || static_cast<std::size_t>(index) > count) {
    throw RepositoryError(ErrorKind::IndexOutOfRange, "Index " + std::to_string(index) +
                                                          " is out of range: the collection holds " +
                                                          std::to_string(count) + " items.");
  }
}

std::vector<unsigned char> ReadBytes(const VARIANT& raw, std::string& name) {
  const VARIANT& v = Dereferenced(raw);
  name.clear();
  if (HoldsText(v)) {
    const std::string path = ToUtf8(v);
    // A text is taken as a local path, and that file is read whole in binary mode.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RepositoryError(ErrorKind::NotFound, "The local file '" + path + "' cannot be read.");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw RepositoryError(ErrorKind::Failed, "The local file '" + path + "' cannot be read.");
    const std::size_t slash = path.find_last_of("/\\");
    // The part after the last slash or backslash becomes the name, e.g. "C:\in/report.pdf" gives
    // "report.pdf".
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return bytes;
  }
  SAFEARRAY* array = nullptr;
  // Only byte arrays are accepted, by value or by reference.
  if (v.vt == (VT_ARRAY | VT_UI1)) array = v.parray;
  if (v.vt == (VT_BYREF | VT_ARRAY | VT_UI1) && v.pparray != nullptr) array = *v.pparray;
  if (array == nullptr) {
    throw RepositoryError(ErrorKind::InvalidArgument, "File content must be a byte array or a local path.");
  }
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) {
    throw RepositoryError(ErrorKind::InvalidArgument, "The byte array has no first dimension.");
  }
  // Bounds are inclusive: lower 0 and upper 4 give 5 bytes, and an upper bound below the lower one
  // gives 0.
  const std::size_t count = upper >= lower ? static_cast<std::size_t>(upper - lower + 1) : 0;
  std::vector<unsigned char> bytes(count);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) {
    throw RepositoryError(ErrorKind::InvalidArgument, "The byte array cannot be read.");
  }
  if (count != 0) std::copy_n(static_cast<const unsigned char*>(data), count, bytes.begin());
  // The vector already holds its own copy, so access is released before returning.
  SafeArrayUnaccessData(array);
  return bytes;
}

void WriteLocalFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  // Written as WriteWholeFile writes a file: a full disk leaves the old file
  // whole, and the file keeps its mode, owner and links.
  if (!QUASTEL_NS::WriteWholeFile(path, bytes.data(), bytes.size())) {
    throw RepositoryError(ErrorKind::Failed, "The local file '" + path + "' cannot be written.");
  }
}

void PutBytes(const std::vector<unsigned char>& bytes, VARIANT* out) {
  RequireOut(out);
  // The array has lower bound 0 and one element per byte.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (array == nullptr) throw std::bad_alloc();
  void* data = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), static_cast<unsigned char*>(data));
    SafeArrayUnaccessData(array);
  }
  // Whatever out held is released before it is overwritten.
  VariantClear(out);
  out->vt = VT_ARRAY | VT_UI1;
  out->parray = array;
}

std::int32_t ParsePrincipalText(const std::string& text) {
  // Needs "#" followed by at least one more character.
  if (text.size() < 2 || text[0] != '#') {
    throw RepositoryError(ErrorKind::InvalidArgument,
                          "'" + text + "' does not name an object (\"#\" and an id).");
  }
  auto n = ParseNumber(text.substr(1));
  // Refuses non-numbers, values outside the 32-bit range, fractions, and any text containing a
  // space, dot, plus sign or tab. So "#12" gives 12, while "#+12", "#12.0" and "# 12" all fail.
  if (!n || *n < -2147483648.0 || *n > 2147483647.0 || std::floor(*n) != *n ||
      text.find_first_of(" .+\t") != std::string::npos) {
    throw RepositoryError(ErrorKind::InvalidArgument,
                          "'" + text + "' does not name an object (\"#\" and an id).");
  }
  return static_cast<std::int32_t>(*n);
}

}  // namespace sdk
