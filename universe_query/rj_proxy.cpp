// The universe query proxy: process-wide cache set-up, the proxy's life, new
// queries and the universe tree.
#include "tessaran/rj_proxy.h"

#include <pthread.h>

#include <mutex>
#include <vector>

#include "com/com.h"
#include "lqtools/library_thread.h"
#include "lqtools/named_lock.h"
#include "lqtools/paths.h"
#include "mevrin/izq_factory.h"
#include "quastelw/file.h"
#include "rendohelper/temporary_files.h"
#include "session/text_conversion.h"
#include "talvoc/ucs2string.h"
#include "talvoc/zq_locale.h"
#include "tessaran/cs_result_set.h"
#include "tessaran/vsk_format_converter.h"
#include "universe_query/logon_key.h"
#include "universe_query/rj_proxy_impl.h"
#include "universe_query/session_temp_dir.h"
#include "vskcl/vsk_context_helpers.h"

using QUASTEL_NS::SFileSys;
using QUASTEL_NS::SWCharString;

namespace {

constexpr int kCacheLock = 41;
// The library's own folder under the server's temporary directory: proxies
// make their directories in it, and only it is removed at shutdown.
constexpr char16_t kLibraryFolder[] = u"universe-query";

struct CacheState {
  izq_ptr<IRJUnivCacheManager> cacheManager;
  SWCharString serverTempDir;
  SWCharString cacheDirName;
};

CacheState& Cache() {
  static CacheState state;
  return state;
}

// Taken under named lock 41 by the set-up; read by proxies (the host sets the
// cache up before it builds proxies on sessions).
SWCharString LibraryTempRoot() {
  SWCharString root = Cache().serverTempDir;
  if (root.isEmpty()) return root;
  QUASTEL_NS::AppendSlashToDir(root, u'/');
  root += kLibraryFolder;
  return root;
}

// One step of the proxy's clean-up: a failure is logged under `failed` with
// its reason and goes no further, since nothing leaves a destructor. True
// when the step ran through.
template <class Step>
bool RunCleanUpStep(const char* failed, Step&& step) noexcept {
  try {
    step();
    return true;
  } catch (...) {
    try {
      PXLogError(16, failed, "%s", lqtools::CurrentExceptionReason().c_str());
    } catch (...) {
      // The log could not take the record either (out of memory).
    }
    return false;
  }
}

// A report-engine object that could not be unset as current on every thread:
// a thread may still read it, so it lives as long as the process instead of
// being freed under that thread.
template <class Object>
void KeepForTheProcess(std::unique_ptr<Object>& object) noexcept {
  static std::mutex guard;
  try {
    std::lock_guard<std::mutex> lock(guard);
    static auto* const kept = new std::vector<std::unique_ptr<Object>>;
    kept->push_back(std::move(object));
  } catch (...) {
    // No room even to note it: it stays allocated all the same.
    static_cast<void>(object.release());
  }
}

class WriteLock {
 public:
  explicit WriteLock(int id) : lock_(id) { lock_.write_lock(); }
  ~WriteLock() { lock_.unlock(); }

 private:
  CISemaphore lock_;
};

}  // namespace

// ---- process-wide cache ------------------------------------------------------------

bool RJProxy::InitializeUniverseCache(SWCharString dir) {
  SWCharString cms;
  NXSession::GetCMSName(cms);
  WriteLock lock(kCacheLock);
  IZqUnknown* created = nullptr;
  if (izq_CoCreateInstance("rjUnivCacheManager", &created) < 0) return false;
  const auto component = izq_ptr<IZqUnknown>::adopt(created);
  CacheState& state = Cache();
  if (!state.cacheManager && component) {
    try {
      state.cacheManager = izq_ptr<IRJUnivCacheManager>::query(component.get(), "IRJUNIVCACHEMANAGER");
    } catch (...) {
      return false;
    }
  }
  if (state.cacheManager) {
    const zq_utf8string cacheDir = GetServerAppsServerFolder() + dir.toUTF8String();
    const SWCharString wide = SWCharString::fromUTF8String(cacheDir);
    if (!SFileSys::exists(wide)) SFileSys::makeDirectory(wide);
    state.cacheManager->initialise(ucs2string(cms.str()), ucs2string(wide.str()), 5);
  }
  try {
    RENDO_NS::TemporaryFiles::Initialize(SWCharString(u""), cms);
    RENDO_NS::TemporaryFiles* files = RENDO_NS::TemporaryFiles::GetInstance();
    if (files) state.serverTempDir = files->GetServerTempDirectory();
  } catch (...) {
    PXLogError(16, "RJProxy::InitializeUniverseCache", "%s", "Could not get the server temporary directory");
  }
  state.cacheDirName = dir;
  return true;
}

bool RJProxy::UninitializeUniverseCache() {
  WriteLock lock(kCacheLock);
  CacheState& state = Cache();
  if (state.cacheManager) {
    state.cacheManager->uninitialise();
    state.cacheManager.reset();
  }
  if (!state.serverTempDir.isEmpty()) {
    // Only the library's own folder: the server's directory holds what other
    // components and processes keep there.
    zq_utf8string ignored;
    PX_FILE_HELPER::RemoveDir(LibraryTempRoot().toUTF8String(), ignored);
    state.serverTempDir.clear();
  }
  return true;
}

// ---- the proxy's life ------------------------------------------------------------------

RJProxy::RJProxy() : impl(std::make_unique<RJProxyImpl>(NXSession::GetSupervisorSession())) {
  if (impl->supervisor != nullptr) impl->init(impl->supervisor);
}

RJProxy::RJProxy(NXSession* session) : impl(std::make_unique<RJProxyImpl>(nullptr)) {
  CSResultSet::InitializeJobFactory();
  if (session != nullptr) impl->init(session);
}

RJProxy::~RJProxy() = default;

const zq_utf8string& RJProxy::GetSessionTempDir() const { return impl->sessionTempDir; }

RJProxyImpl::~RJProxyImpl() {
  if (!sessionTempDir.empty()) {
    try {
      zq_utf8string ignored;
      PX_FILE_HELPER::RemoveDir(sessionTempDir, ignored);
    } catch (...) {
    }
  }
  // No thread may keep a context as its current one once it is freed: the
  // engine would read it there through a dangling pointer. Each report-engine
  // call is guarded on its own, so one that fails skips none of the others,
  // and a context that could not be unset is kept instead of freed.
  if (context) {
    const bool unset = RunCleanUpStep("Unsetting the proxy's current context failed; the context is kept",
                                      [&] { vskContext::clearCurrent(context.get()); });
    // The session the context carries goes whether it is kept or freed.
    RunCleanUpStep("Cleaning the proxy's context failed",
                   [&] { vskContextHelpers::cleanContext(context.get()); });
    if (!unset) KeepForTheProcess(context);
  }
  if (errorContext) {
    const bool unset =
        RunCleanUpStep("Unsetting the proxy's current error context failed; the error context is kept",
                       [&] { vskErrorContext::clearCurrent(errorContext.get()); });
    if (!unset) KeepForTheProcess(errorContext);
  }
  context.reset();
  errorContext.reset();
  rjServer.reset();
}

void RJProxyImpl::init(NXSession* session) {
  try {
    locale = session->GetLocale();
    context = std::make_unique<vskModifiableContext>(locale, "");
    CComPtr<ISEnterpriseSession> enterprise;
    if (!session->GetEnterpriseSession(&enterprise) || !enterprise) {
      NXSession::HandleError("RJProxyImpl::init::GetEnterpriseSession");
      return;
    }
    CComBSTR serialized;
    if (FAILED(enterprise->get_SerializedSession(&serialized))) serialized.Empty();
    vskContextHelpers::updateContextFromServerToken(context.get(), WideToUtf8(serialized));
    CComPtr<IUnknown> service;
    if (FAILED(enterprise->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service)) || !service) {
      NXSession::HandleError("RJProxyImpl::init::get_service");
      return;
    }
    service.Release();

    const SWCharString root = LibraryTempRoot();
    if (root.isEmpty()) throw std::runtime_error("the universe cache was not set up");
    sessionTempDir = NewPrivateDirectory(root, LogonKey(session->GetRealLogonToken())).toUTF8String();
    PXLogInformation(16, "RJProxy::Init", "Directory- %s does not exist hence create", sessionTempDir.c_str());

    const zq_utf8string cluster = GetServerAppsServerFolder() + Cache().cacheDirName.toUTF8String();
    const SWCharString wideCluster = SWCharString::fromUTF8String(cluster);
    if (!SFileSys::exists(wideCluster)) SFileSys::makeDirectory(wideCluster);
    PXLogInformation(16, "RJProxy::Init", "Set Property for CLUSTER_TEMP_Directory  %s", cluster.c_str());
    PXLogInformation(16, "RJProxy::Init", "SetProperty for SESSION_TEMP_Directory %s", sessionTempDir.c_str());
    context->SetProperty("SESSION_TEMP_Directory", sessionTempDir);
    context->SetProperty("CLUSTER_TEMP_Directory", cluster);
    context->SetProperty("LOGNAME", zq_utf8string(session->GetUserNameW()));
    vskContext::setCurrent(context.get());
    if (supervisor != nullptr) context->SetProperty("__SYSTEM_ACCOUNT__", "TRUE");
    errorContext = std::make_unique<vskErrorContext>();
    vskErrorContext::setCurrent(errorContext.get());
    ready = getRJ();
  } catch (...) {
    PXLogError(16, "RJProxyImpl::init", "%s", "Exception caught");
  }
}

bool RJProxyImpl::getRJ() {
  IZqUnknown* created = nullptr;
  const int32_t code = izq_CoCreateInstance("rjLIB", &created);
  const auto component = izq_ptr<IZqUnknown>::adopt(created);
  if (code < 0 || !component) {
    PXLogError(16, "RJProxyImpl::getRJ", "Failed to get rjLib Error: %d", code);
    return false;
  }
  void* found = nullptr;
  const int32_t answered = component->QueryInterface("IRJSERVER", &found);
  if (answered < 0 || found == nullptr) {
    PXLogError(16, "RJProxyImpl::getRJ", "Failed to query rj Error: %d", answered);
    return false;
  }
  rjServer = izq_ptr<IRJSERVER>::adopt(static_cast<IRJSERVER*>(found));
  return true;
}

// ---- queries -------------------------------------------------------------------------------

int RJProxy::NewQuery(const Universe& universe, vemt_auto_ptr<RJ_Query>& query, zq_utf8string& err) {
  // The caller's holder always receives the outcome: its earlier query goes.
  query.reset();
  return impl->run(err, "RJProxy::NewQuery", 109, [&]() {
    const zq_utf8string id = universe.getUniverseIE();
    RJ_Query* created = nullptr;
    const int32_t code = impl->rjServer->newQuery(id, "", "", &created);
    std::unique_ptr<RJ_Query> owned(created);
    if (code >= 0 && owned) {
      query.reset(owned.release());
      return 0;
    }
    PXLogError(16, "RJProxyImpl::NewQuery", "Could not create new query object %s", id.c_str());
    err = impl->message(108, &id);
    return code < 0 ? static_cast<int>(code) : 1;
  });
}

bool RJProxy::AddRootAndCond(RJ_Request& request, RJ_Condition*& condition, zq_utf8string&) {
  const std::vector<RJ_RootEntry*> roots = request.roots();
  RJ_ConditionNode* node = request.createConditionNode(0, roots.empty() ? nullptr : roots.front(), -1);
  if (node == nullptr) return false;
  condition = node->condition();
  return condition != nullptr;
}

// ---- the universe tree ------------------------------------------------------------------

namespace {

using Cursor = std::vector<RJ_Node*>::const_iterator;

bool WalkSubtree(UnvItem* parent, Cursor& cursor, Cursor end, std::vector<UnvItem*>& visible,
                 std::vector<std::unique_ptr<UnvItem>>& hidden) {
  if (parent == nullptr || cursor == end || *cursor == nullptr) return false;
  const RJ_Node& node = **cursor;
  zq_utf8string format, dateFormat;
  ucs2string descriptor;
  if (node.format(descriptor)) {
    zq_utf8string number, date;
    if (vskFormatConverter::convertFormat(descriptor.toUtf8(), number, date, Loc::getDefaultLocale())) {
      format = number;
      dateFormat = date;
    }
  }
  auto item = std::make_unique<UnvItem>(node.id(), node.itemType(), parent->getId(), parent->getItemType(),
                                        node.dataType(), node.aggType(), node.name().toUtf8(),
                                        node.description().toUtf8(), format, dateFormat);
  UnvItem* self = item.get();
  if (node.isHidden()) {
    hidden.push_back(std::move(item));
  } else {
    visible.push_back(item.release());
    parent->addChildId(self->getId());
  }
  const int32_t children = node.childCount();
  ++cursor;
  for (int32_t i = 0; i < children; ++i) {
    if (!WalkSubtree(self, cursor, end, visible, hidden)) return false;
  }
  return true;
}

}  // namespace

void RJProxy::ReleaseItems(std::vector<UnvItem*>& items) {
  for (UnvItem*& item : items) {
    delete item;
    item = nullptr;
  }
  items.clear();
}

int RJProxy::GetUnvDesc(const Universe& universe, RJ_ItemType kind, std::vector<UnvItem*>& items, zq_utf8string&,
                        zq_utf8string&, zq_utf8string& err) {
  const zq_utf8string id = universe.getUniverseIE();
  std::vector<RJ_Node*> nodes;
  bool treeGiven = false;
  std::vector<std::unique_ptr<UnvItem>> hidden;
  const int result = impl->run(err, "RJProxyImpl::GetUnvDesc", 107, [&]() -> int {
    ReleaseItems(items);
    const int32_t code = impl->rjServer->getUniverseTree(id, nodes, kind);
    treeGiven = true;
    PXLogInformation(16, "RJProxyImpl::GetUnvDesc", "rj call returned %s", id.c_str());
    if (code < 0) {
      impl->rjServer->releaseUniverseTree(id, nodes);
      treeGiven = false;
      PXLogError(16, "RJProxyImpl::GetUnvDesc", "Could not get universe content %s", id.c_str());
      err = impl->message(105, &id);
      return code;
    }
    PXLogInformation(16, "RJProxy::GetUnvDesc", "rj call succeeded %s", id.c_str());
    UnvItem root;
    bool walked = true;
    Cursor cursor = nodes.cbegin();
    while (cursor != nodes.cend()) {
      if (!WalkSubtree(&root, cursor, nodes.cend(), items, hidden)) {
        walked = false;
        break;
      }
    }
    hidden.clear();
    const int32_t released = impl->rjServer->releaseUniverseTree(id, nodes);
    treeGiven = false;
    if (walked && released >= 0) return 0;
    ReleaseItems(items);
    PXLogError(16, "RJProxyImpl::GetUnvDesc", "Could not get universe content %s", id.c_str());
    err = impl->message(105, &id);
    return released < 0 ? static_cast<int>(released) : 1;
  });
  if (result == 1 && treeGiven) {
    // An exception left the tree with us.
    ReleaseItems(items);
    try {
      impl->rjServer->releaseUniverseTree(id, nodes);
    } catch (...) {
    }
  }
  return result;
}
