// RJProxy (32-bit line): a universe's objects, queries on it, their SQL and
// the universe's connection, through the platform's query component.
//
//   RJProxy::InitializeUniverseCache(u"cache");   // once, after SetCMSName
//   RJProxy proxy(&session);
//   proxy.GetUnvDesc(universe, RJ_CLASS, items, a, b, err);  ... ReleaseItems(items);
//   vemt_auto_ptr<RJ_Query> query;
//   proxy.NewQuery(universe, query, err);  // then fill query->request()
//   proxy.ViewSQL(query, answers, sql, missing, names, err, false);
//   proxy.GetUniverseConnection(&session, universe, connection, err);
//   RJProxy::UninitializeUniverseCache();          // once, at shutdown
//
// Members answer 0 on success, 1 when the proxy is not usable (message 103
// in err) or on an unexpected error, or the component's own code. Each
// member holds the proxy's lock and makes its report-engine contexts current
// on the calling thread, so one proxy may serve several threads in turn; a
// member called on the proxy from inside another of its calls on the same
// thread finds the lock refused and answers 1, err saying so.
// Prompt answers that are not character texts must be numbers or dates
// ("YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"): anything else fails the call
// before it reaches the SQL. Character answers are quoted, quotes doubled.
// Connection values are never logged.
#ifndef TESSARAN_RJ_PROXY_H
#define TESSARAN_RJ_PROXY_H

#ifdef TESSARAN_LINE32

#include <memory>
#include <vector>

#include "quastelw/swcharstring.h"
#include "rjlib/rj_types.h"
#include "rjlib/vemt_auto_ptr.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"
#include "tessaran/prompt_values.h"
#include "tessaran/universe.h"
#include "tessaran/unv_connection.h"
#include "tessaran/unv_item.h"

class NXSession;
class RJProxyImpl;

class TESSARAN_API RJProxy {
 public:
  static bool InitializeUniverseCache(QUASTEL_NS::SWCharString dir);
  static bool UninitializeUniverseCache();

  RJProxy();  // on the supervisor session
  explicit RJProxy(NXSession* session);
  ~RJProxy();
  RJProxy(const RJProxy&) = delete;
  RJProxy& operator=(const RJProxy&) = delete;

  int NewQuery(const Universe& universe, vemt_auto_ptr<RJ_Query>& query, zq_utf8string& err);
  static bool AddRootAndCond(RJ_Request& request, RJ_Condition*& condition, zq_utf8string& unused);
  int GetUnvDesc(const Universe& universe, RJ_ItemType kind, std::vector<UnvItem*>& items, zq_utf8string& unused1,
                 zq_utf8string& unused2, zq_utf8string& err);
  void ReleaseItems(std::vector<UnvItem*>& items);

  int ViewSQL(vemt_auto_ptr<RJ_Query>& query, zq_utf8string& sql, zq_utf8string& err);
  int ViewSQL(vemt_auto_ptr<RJ_Query>& query, const UnvPromptValues& values, zq_utf8string& sql,
              bool& promptsMissing, std::vector<zq_utf8string>& promptNames, zq_utf8string& err, bool unused);

  int GetUniverseConnection(NXSession* session, const Universe& universe, UnvConnection& connection,
                            zq_utf8string& err);

  // The proxy's own temporary directory ("" before initialisation).
  const zq_utf8string& GetSessionTempDir() const;

 private:
  std::unique_ptr<RJProxyImpl> impl;
};

#endif  // TESSARAN_LINE32

#endif  // TESSARAN_RJ_PROXY_H
