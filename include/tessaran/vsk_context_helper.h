// vskContextHelper (32-bit line): the report-engine context and error context
// of a logged-on user, made current on the threads that run report-engine
// code for that user.
//
//   vskContextHelper helper;
//   helper.init(&session);   // builds both contexts, current on this thread
//   ... other thread: helper.SetContext(); ...
//   // destruction: both contexts unset everywhere, deleted, and the
//   // helper's temporary directory removed
//
// init throws ToolsException (143 null session; 136 a step failed; 144 the
// server temporary directory; 145 the session directory) or passes on a
// ZQException; a failed init leaves the helper empty. Each helper has its own
// temporary directory under the server's, so helpers of one logon on one
// thread never share (or remove) each other's. The database password is
// copied into the context and never logged.
#ifndef TESSARAN_VSK_CONTEXT_HELPER_H
#define TESSARAN_VSK_CONTEXT_HELPER_H

#ifdef TESSARAN_LINE32

#include <pthread.h>

#include <memory>

#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"
#include "tessaran/itrwlock.h"

class NXSession;
class vskModifiableContext;
class vskErrorContext;

// A plain (non-recursive) mutex behind the ITSyncObject interface.
class TESSARAN_API ITMutex : public ITSyncObject {
 public:
  ITMutex();
  ~ITMutex();
  ITMutex(const ITMutex&) = delete;
  ITMutex& operator=(const ITMutex&) = delete;
  int lock() override;
  int tryLock() override;
  int unlock() override;

 private:
  pthread_mutex_t mutex;
};

class TESSARAN_API vskContextHelper {
 public:
  vskContextHelper();
  ~vskContextHelper();
  vskContextHelper(const vskContextHelper&) = delete;
  vskContextHelper& operator=(const vskContextHelper&) = delete;

  void init(NXSession* session);
  // Makes this helper's contexts current on the calling thread (null ones
  // after clean-up).
  void SetContext();

  // What init built (null / "" before it and after clean-up).
  const zq_utf8string& GetSessionTempDir() const { return sessionTempDir; }
  vskModifiableContext* GetContext() const { return context.get(); }
  vskErrorContext* GetErrorContext() const { return errorContext.get(); }

 private:
  void clean();
  void getSessTempDir(NXSession* session, zq_utf8string& dir);

  zq_utf8string sessionTempDir;
  std::unique_ptr<vskModifiableContext> context;
  std::unique_ptr<vskErrorContext> errorContext;
};

#endif  // TESSARAN_LINE32

#endif  // TESSARAN_VSK_CONTEXT_HELPER_H
