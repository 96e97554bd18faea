// SSafeArray: keeps a SAFEARRAY locked while the library works with it.
//
// Two instances exist:
//  - SSafeArray<unsigned char> wraps a byte array somebody else owns (a
//    document's content while it is added as a file); it never destroys it.
//  - SSafeArray<QUASTEL_NS::SWCharString> wraps the array a VARIANT holds, or
//    a one-element array it builds around a VARIANT that holds no array (that
//    one it owns and destroys), and turns it into the base library's array of
//    wide strings.
//
// The wrapped array must outlive the wrapper unless the wrapper owns it. Only
// the first dimension is looked at. A wrapper is never copied or moved: it is
// a local object of the member that reads the array.
#ifndef TESSARAN_SESSION_SSAFE_ARRAY_H
#define TESSARAN_SESSION_SSAFE_ARRAY_H

#include "com/com.h"
#include "quastelw/siarray.h"
#include "quastelw/swcharstring.h"

// What both instances share: the fields and the release of the lock. The
// fields are for reading; only the wrapper sets them.
class SSafeArrayBase {
 public:
  // Unlocks the array, and destroys it when the wrapper made it.
  virtual ~SSafeArrayBase();
  SSafeArrayBase(const SSafeArrayBase&) = delete;
  SSafeArrayBase& operator=(const SSafeArrayBase&) = delete;

  SAFEARRAY* array = nullptr;  // null when there is none
  LONG count = 0;              // elements of the first dimension (0 when the upper bound is below the lower)
  LONG lowerBound = 0;         // lower bound of the first dimension
  bool owned = false;          // the wrapper made the array and destroys it

 protected:
  SSafeArrayBase() = default;
  // Reads the bounds of `array` (when there is one) and locks it.
  void lockArray();
};

template <class Element>
class SSafeArray;  // only the two instances below exist

template <>
class SSafeArray<unsigned char> final : public SSafeArrayBase {
 public:
  // `array` may be null: then nothing is locked and count is 0.
  explicit SSafeArray(SAFEARRAY* array);
};

template <>
class SSafeArray<QUASTEL_NS::SWCharString> final : public SSafeArrayBase {
 public:
  // A VARIANT that refers to another VARIANT is read through that one
  // reference. An array held by the VARIANT (also by reference) is wrapped,
  // not copied; any other value becomes the one element of a new array. When
  // that array cannot be made the wrapper has none. Throws CAtlException when
  // the value cannot be copied.
  explicit SSafeArray(const VARIANT& value);

  // The elements as texts, in index order (element 0 is the array's element
  // at its lower bound); numbers and dates in their text forms. An element
  // that cannot be read or has no text form stays empty. Without an array
  // the result is empty. Throws CAtlException when an element cannot be
  // copied.
  operator QUASTEL_NS::SIArray<QUASTEL_NS::SWCharString>() const;  // NOLINT: converts like the platform's
};

#endif  // TESSARAN_SESSION_SSAFE_ARRAY_H
