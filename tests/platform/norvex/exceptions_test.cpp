// System exceptions: one class per standard exception, found by repository id.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "norvex/norvex.h"

namespace {

// The list macro expands CHECK_ONE once for each standard exception name. A throw whose class
// differed from its own catch clause would escape the test and fail it, so the count of 39
// confirms every name both threw and was caught by its own class.
TEST(NorvexExceptions, EveryStandardIdThrowsItsOwnClass) {
  int checked = 0;
#define CHECK_ONE(NAME)                                                                         \
  try {                                                                                         \
    OBThrowSystemException("IDL:omg.org/CORBA/" #NAME ":1.0", 7, CORBA_COMPLETED_MAYBE, "why"); \
  } catch (const CORBA_##NAME& e) {                                                             \
    EXPECT_STREQ("IDL:omg.org/CORBA/" #NAME ":1.0", e._rep_id());                               \
    EXPECT_EQ(7u, e.minor());                                                                   \
    EXPECT_EQ(CORBA_COMPLETED_MAYBE, e.completed());                                            \
    ++checked;                                                                                  \
  }
  // Each expansion throws the name's own repository id with minor 7 and COMPLETED_MAYBE, and
  // checks that all three come back unchanged.
  NORVEX_SYSTEM_EXCEPTIONS(CHECK_ONE)
#undef CHECK_ONE
  EXPECT_EQ(39, checked);
}

TEST(NorvexExceptions, UnknownIdsBecomeUnknownKeepingMinorAndCompletion) {
  // An unlisted name, a standard name with another version, a name with no version, and the empty
  // string all have to fall back to CORBA_UNKNOWN.
  for (const char* id : {"IDL:omg.org/CORBA/NO_SUCH_THING:1.0", "IDL:omg.org/CORBA/TRANSIENT:1.1",
                         "IDL:omg.org/CORBA/TRANSIENT", ""}) {
    SCOPED_TRACE(id);
    try {
      OBThrowSystemException(id, 3, CORBA_COMPLETED_YES, "");
      FAIL();
    } catch (const CORBA_UNKNOWN& e) {
      // The fallback keeps the minor code and completion status it was given.
      EXPECT_EQ(3u, e.minor());
      EXPECT_EQ(CORBA_COMPLETED_YES, e.completed());
    }
  }
}

TEST(NorvexExceptions, RaiseAndCloneKeepTheClass) {
  const CORBA_TRANSIENT original("reason text", 5, CORBA_COMPLETED_NO);
  // The clone is owned by the unique_ptr and has to keep the concrete class.
  std::unique_ptr<CORBA_Exception> clone(original._OB_clone());
  // _narrow succeeds only for the clone's own class and returns null for an unrelated system class
  // and for the user-exception base.
  EXPECT_NE(nullptr, CORBA_TRANSIENT::_narrow(clone.get()));
  EXPECT_EQ(nullptr, CORBA_COMM_FAILURE::_narrow(clone.get()));
  EXPECT_EQ(nullptr, CORBA_UserException::_narrow(clone.get()));
  EXPECT_STREQ("IDL:omg.org/CORBA/TRANSIENT:1.0", clone->_type_id());
  try {
    // _raise throws the concrete class, so a handler for the base still sees a TRANSIENT with its
    // reason and minor code.
    clone->_raise();
  } catch (const CORBA_SystemException& e) {
    EXPECT_NE(nullptr, dynamic_cast<const CORBA_TRANSIENT*>(&e));
    EXPECT_STREQ("reason text", e.reason());
    EXPECT_EQ(5u, e.minor());
  }
  // A default-constructed exception has an empty reason, minor 0 and COMPLETED_NO.
  const CORBA_NO_IMPLEMENT defaults;
  EXPECT_STREQ("", defaults.reason());
  EXPECT_EQ(0u, defaults.minor());
  EXPECT_EQ(CORBA_COMPLETED_NO, defaults.completed());
}

}  // namespace
