// Shared by the COM run-time tests: a counted probe object and a fixture
// that checks nothing leaked.
#ifndef TESTS_PLATFORM_COM_COM_TEST_SUPPORT_H
#define TESTS_PLATFORM_COM_COM_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "com/com.h"
#include "com/test_hooks.h"

namespace com_testing {

// An automation interface and a plain one, as SDK objects offer them.
class IProbe : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{6B1D2E0A-1111-4C3B-9E7A-0123456789AB}");
  virtual int Value() = 0;

 protected:
  ~IProbe() = default;
};

class IPlain : public IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{6B1D2E0A-2222-4C3B-9E7A-0123456789AB}");
  virtual int Twice() = 0;

 protected:
  ~IPlain() = default;
};

class Probe : public com::ComObject<IProbe, IPlain> {
 public:
  explicit Probe(int value = 7) : value_(value) {}
  int Value() override { return value_; }
  int Twice() override { return 2 * value_; }

 private:
  int value_;
};

// An object with IUnknown only (no IDispatch).
class IBare : public IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{6B1D2E0A-3333-4C3B-9E7A-0123456789AB}");

 protected:
  ~IBare() = default;
};
class Bare : public com::ComObject<IBare> {};

// References held on an object, read without changing them for good.
inline ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

inline std::u16string TextOf(BSTR text) {
  return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

// The text for a failure message (characters past ASCII shown as '?').
inline std::string Printable(BSTR text) {
  std::string out;
  for (char16_t c : TextOf(text)) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Every test starts and ends with no failure injection, no error object on
// the thread, and the same number of live BSTRs, arrays and objects.
class ComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com_test::ResetAllocationFailures();
    SetErrorInfo(0, nullptr);
    bstrs_ = com_test::LiveBstrCount();
    arrays_ = com_test::LiveSafeArrayCount();
    objects_ = com_test::LiveObjectCount();
  }
  void TearDown() override {
    com_test::ResetAllocationFailures();
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(com_test::LiveBstrCount(), bstrs_) << "BSTRs leaked or freed twice";
    EXPECT_EQ(com_test::LiveSafeArrayCount(), arrays_) << "SAFEARRAYs leaked or destroyed twice";
    EXPECT_EQ(com_test::LiveObjectCount(), objects_) << "objects leaked or released twice";
  }

 private:
  std::int64_t bstrs_ = 0;
  std::int64_t arrays_ = 0;
  std::int64_t objects_ = 0;
};

}  // namespace com_testing

#endif  // TESTS_PLATFORM_COM_COM_TEST_SUPPORT_H
