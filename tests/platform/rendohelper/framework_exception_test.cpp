/*
 * Tests RendoFrameworkException in two forms. The plain form takes a code, a message, a resource
 * id and up to eight optional text parameters, and keeps entries up to the last non-null one, with
 * earlier nulls as empty strings. The CORBA form keeps a copy of the cause, records its repository
 * id and puts a description of it before the given parameters; outside TESSARAN_LINE32 builds it
 * also records a source file and line. toString joins the message, code, resource and parameters.
 */
#include "rendohelper/framework_exception.h"

#include <gtest/gtest.h>

#include <string>

#include "norvex/except/system_exceptions.h"

namespace {

using QUASTEL_NS::SWCharString;
using RENDO_NS::RendoFrameworkException;

// A minimal user exception: _raise throws its own type, _OB_clone gives the copy the exception
// keeps, and _rep_id supplies the id that is reported.
class TestUserException : public CORBA_UserException {
 public:
  void _raise() const override { throw *this; }
  CORBA_Exception* _OB_clone() const override { return new TestUserException(*this); }
  const char* _rep_id() const override { return "IDL:Test/Refused:1.0"; }
};

// Brackets each parameter so that empty entries show as [].
std::u16string Params(const RendoFrameworkException& e) {
  std::u16string joined;
  for (const SWCharString& p : e.getParameters()) joined += u"[" + p.str() + u"]";
  return joined;
}

// Calls whichever constructor the build provides; only the one outside TESSARAN_LINE32 takes a
// further null parameter and a source file and line.
RendoFrameworkException FromCorba(const CORBA_Exception& cause, const char16_t* p1,
                                  const char16_t* p2 = nullptr) {
#ifdef TESSARAN_LINE32
  return RendoFrameworkException(RendoFrameworkException::RECONNECTION_FAILED, "Failed", 61311, cause, p1,
                                 p2);
#else
  return RendoFrameworkException(RendoFrameworkException::RECONNECTION_FAILED, "Failed", 61311, cause, p1, p2,
                                 nullptr, "proxy.cpp", 42);
#endif
}

TEST(RendoFrameworkException, PlainFormKeepsParametersUpToTheLastGivenOne) {
  const RendoFrameworkException none(RendoFrameworkException::MANUAL_RETRY_NEEDED, "Manually retry needed",
                                     RendoFrameworkException::RES_MANUAL_RETRY_NEEDED);
  // The test expects code 15 and resource 61310 here. With no cause, the id is empty and the
  // exception and source-file pointers are null.
  EXPECT_EQ(none.getErrorCode(), 15);
  EXPECT_EQ(none.getResourceId(), 61310);
  EXPECT_EQ(none.getMessage(), "Manually retry needed");
  EXPECT_TRUE(none.getParameters().empty());
  EXPECT_EQ(none.firstParameter(), SWCharString());
  EXPECT_STREQ(none.getCorbaExceptionId(), "");
  EXPECT_EQ(none.getCorbaException(), nullptr);
  EXPECT_EQ(none.getSourceFile(), nullptr);
  // With no parameters the text ends after the parenthesis, with no colon.
  EXPECT_EQ(none.toString(), u"Manually retry needed (code 15, resource 61310)");

  // An empty first parameter (an empty last error) stays an entry.
  const RendoFrameworkException dead(RendoFrameworkException::RECONNECTION_FAILED,
                                     "Failed to do the reconnection as service as marked as dead", 61311, u"",
                                     u"OVVSK");
  EXPECT_EQ(Params(dead), u"[][OVVSK]");
  // Parameters follow a colon and are joined by '; ', so the empty first entry leaves nothing
  // before the separator.
  EXPECT_EQ(dead.toString(),
            u"Failed to do the reconnection as service as marked as dead (code 16, resource 61311): ; OVVSK");

  const RendoFrameworkException gap(RendoFrameworkException::MANUAL_RETRY_NEEDED, "m", 1, u"a", nullptr,
                                    u"c");
  // The null second parameter comes before a non-null third one, so it is kept as an empty entry.
  EXPECT_EQ(Params(gap), u"[a][][c]");

  const RendoFrameworkException full(RendoFrameworkException::MANUAL_RETRY_NEEDED, "m", 1, u"1", u"2", u"3",
                                     u"4", u"5", u"6", u"7", u"8");
  EXPECT_EQ(Params(full), u"[1][2][3][4][5][6][7][8]");
  EXPECT_EQ(full.firstParameter(), u"1");
}

TEST(RendoFrameworkException, CorbaFormDescribesTheExceptionFirstAndKeepsACopy) {
  RendoFrameworkException e =
      FromCorba(CORBA_TRANSIENT("cannot connect to the server", 7, CORBA_COMPLETED_NO), u"OVVSK");
  // Thrown by value: the copy a handler gets still holds the CORBA exception.
  try {
    throw e;
  } catch (const RendoFrameworkException& caught) {
    EXPECT_EQ(caught.getErrorCode(), RendoFrameworkException::RECONNECTION_FAILED);
    // The description is the repository id, then the minor code and completion status in
    // parentheses, then the CORBA message after a colon.
    EXPECT_EQ(
        Params(caught),
        u"[IDL:omg.org/CORBA/TRANSIENT:1.0 (minor 7, completed NO): cannot connect to the server][OVVSK]");
    EXPECT_EQ(caught.firstParameter(),
              u"IDL:omg.org/CORBA/TRANSIENT:1.0 (minor 7, completed NO): cannot connect to the server");
    EXPECT_STREQ(caught.getCorbaExceptionId(), "IDL:omg.org/CORBA/TRANSIENT:1.0");
    const auto* cause = dynamic_cast<const CORBA_TRANSIENT*>(caught.getCorbaException());
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->minor(), 7u);
    EXPECT_EQ(caught.toString(),
              u"Failed (code 16, resource 61311): IDL:omg.org/CORBA/TRANSIENT:1.0 (minor 7, completed NO): "
              u"cannot connect to the server; OVVSK");
#ifdef TESSARAN_LINE32
    EXPECT_EQ(caught.getSourceFile(), nullptr);
#else
    EXPECT_STREQ(caught.getSourceFile(), "proxy.cpp");
    EXPECT_EQ(caught.getSourceLine(), 42);
#endif
  }

  const RendoFrameworkException user = FromCorba(TestUserException(), nullptr, u"OVVSK");
  // A user exception has no minor code or completion status, so its description is just the id,
  // and the null p1 becomes an empty entry between it and OVVSK.
  EXPECT_EQ(Params(user), u"[IDL:Test/Refused:1.0][][OVVSK]");
  EXPECT_STREQ(user.getCorbaExceptionId(), "IDL:Test/Refused:1.0");

  const RendoFrameworkException unnamed =
      FromCorba(CORBA_COMM_FAILURE("", 0, CORBA_COMPLETED_MAYBE), nullptr);
  // An empty CORBA message drops the colon and text and leaves the id and parentheses; the null
  // second parameter adds no entry.
  EXPECT_EQ(Params(unnamed), u"[IDL:omg.org/CORBA/COMM_FAILURE:1.0 (minor 0, completed MAYBE)]");
}

}  // namespace
