// vskcl (with ferlinde's error context): the report-engine client of the
// 32-bit line, as the library uses it. Built on the 32-bit line only.
//
// vskContext, vskModifiableContext, context keys (vsk_context.h)
//   A context holds a locale, a text and named text properties. The
//   modifiable view adds SetProperty and the named setters (language,
//   country, the user/document/input locales, database user and password,
//   default formats). g_CurrentUserLocale and g_CurrentDefault*Format are the
//   keys under which the setters store what the format helpers read back.
//   vskContext::setCurrent/getCurrent: a per-thread, non-owning current
//   context. Using a current context that was deleted throws
//   vskDeletedContextError (no dangling read); clearCurrent(ctx) unsets a
//   context as current on every thread where it is current.
//
// vskErrorContext (vsk_error_context.h)
//   The error context; setCurrent/getCurrent/clearCurrent as above.
//
// vskContextHelpers (vsk_context_helpers.h)
//   updateContext / updateContextFromServerToken: takes the server's
//   serialized session into a context; cleanContext drops it again.
//
// vskcl::testing (testing.h)
//   Makes clearCurrent or cleanContext throw, for tests of the library's
//   clean-up.
#ifndef VSKCL_VSKCL_H
#define VSKCL_VSKCL_H

#include "vskcl/vsk_context.h"
#include "vskcl/vsk_context_helpers.h"
#include "vskcl/vsk_error_context.h"

#endif  // VSKCL_VSKCL_H
