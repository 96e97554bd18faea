// ServerSpec: which server a managed service is looked up on (counted).
//
// Built from four values: the cluster name (empty: the one cluster the
// framework knows; kept, not otherwise used), the server kind (for example
// "orvikserver"), the server name (the key of the server registry) and the
// failover flag (true: the service may move to any registered reference of
// that server; false: it only ever uses the first one).
#ifndef RENDOHELPER_SERVER_SPEC_H
#define RENDOHELPER_SERVER_SPEC_H

#include "quastelw/refcount.h"
#include "quastelw/swcharstring.h"
#include "rendohelper/namespace.h"

namespace RENDO_NS {

class ServerSpec : public QUASTEL_NS::CRefCount {
 public:
  ServerSpec(const QUASTEL_NS::SWCharString& clusterName, const QUASTEL_NS::SWCharString& serverKind,
             const QUASTEL_NS::SWCharString& serverName, bool failover)
      : clusterName_(clusterName), serverKind_(serverKind), serverName_(serverName), failover_(failover) {}

  const QUASTEL_NS::SWCharString& getClusterName() const noexcept { return clusterName_; }
  const QUASTEL_NS::SWCharString& getServerKind() const noexcept { return serverKind_; }
  const QUASTEL_NS::SWCharString& getServerName() const noexcept { return serverName_; }
  bool getFailover() const noexcept { return failover_; }

 private:
  const QUASTEL_NS::SWCharString clusterName_;
  const QUASTEL_NS::SWCharString serverKind_;
  const QUASTEL_NS::SWCharString serverName_;
  const bool failover_;
};

}  // namespace RENDO_NS

#endif  // RENDOHELPER_SERVER_SPEC_H
