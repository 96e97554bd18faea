// The implementation behind RJProxy: the query component's interface, the
// user's report-engine contexts and temporary directory, and the lock every
// member holds.
#ifndef TESSARAN_UNIVERSE_QUERY_RJ_PROXY_IMPL_H
#define TESSARAN_UNIVERSE_QUERY_RJ_PROXY_IMPL_H

#include <memory>
#include <optional>
#include <system_error>

#include "lqtools/catalogue.h"
#include "lqtools/log.h"
#include "mevrin/izq_ptr.h"
#include "rjlib/rj_interfaces.h"
#include "session/held_lock.h"
#include "tessaran/itrwlock.h"
#include "tessaran/nxsession.h"
#include "vskcl/vsk_context.h"
#include "vskcl/vsk_error_context.h"

class RJProxyImpl {
 public:
  explicit RJProxyImpl(NXSession* supervisorSession) : supervisor(supervisorSession) {}
  ~RJProxyImpl();

  void init(NXSession* session);

  // The member frame: lock, readiness, contexts, and a catch-all that logs
  // "Exception caught" under `caption` and answers message `exceptionMessage`.
  template <class Body>
  int run(zq_utf8string& err, const char* caption, int exceptionMessage, Body&& body) {
    std::optional<ScopedSyncLock> lock;
    if (!holdLock(lock, err, caption)) return 1;
    if (!ready) {
      PXLogError(16, "RJProxyImpl::isReady", "%s", "RJProxy was not initialized properly");
      err = message(103);
      return 1;
    }
    if (!context || !errorContext) {
      PXLogError(16, "RJProxyImpl::setContext", "%s", "Velisca context is not set properly");
      err = message(104);
      return 1;
    }
    try {
      vskContext::setCurrent(context.get());
      vskErrorContext::setCurrent(errorContext.get());
      return body();
    } catch (...) {
      PXLogError(16, caption, "%s", "Exception caught");
      err = message(exceptionMessage);
      return 1;
    }
  }

  // Takes the proxy's lock into `held`. A refused lock (a member called again
  // on the proxy from inside one of its own calls on the same thread) fails
  // the member with 1, logged under `caption` and told in err: the host
  // expects a result from these members, not an exception.
  bool holdLock(std::optional<ScopedSyncLock>& held, zq_utf8string& err, const char* caption) {
    const std::error_code refused = HoldLock(proxyLock.getWriteLock(), held);
    if (!refused) return true;
    err = "RJProxy lock was refused: " + refused.message();
    PXLogError(16, caption, "%s", err.c_str());
    return false;
  }

  // Message `number` of the catalogue in the proxy's locale, "%1" filled
  // with `insert` when given.
  zq_utf8string message(int number, const zq_utf8string* insert = nullptr) const {
    zq_utf8string text;
    get_msg_locale("toolsmsg", locale, number, text);
    if (insert) PXFormatMessage(text, *insert);
    return text;
  }

  NXSession* supervisor = nullptr;
  zq_utf8string locale = "en_US";
  std::unique_ptr<vskModifiableContext> context;
  zq_utf8string sessionTempDir;
  std::unique_ptr<vskErrorContext> errorContext;
  izq_ptr<IRJSERVER> rjServer;
  bool ready = false;
  ITRWLock proxyLock;

 private:
  bool getRJ();
};

// Appends the query component's text for `code` (nothing for other codes).
void appendRJErrorText(const int& code, zq_utf8string& text);

#endif  // TESSARAN_UNIVERSE_QUERY_RJ_PROXY_IMPL_H
