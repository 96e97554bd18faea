// The names of the analysis engine services that scheduled jobs address.
#ifndef RENDOHELPER_ENGINE_SERVICES_H
#define RENDOHELPER_ENGINE_SERVICES_H

#include "rendohelper/namespace.h"

namespace RENDO_NS {

struct NativeChar_Services {
  static constexpr const char16_t* Rendo_LQ_miningEngine = u"LQ_miningEngine";
  static constexpr const char16_t* Rendo_LQ_portfolioEngine = u"LQ_portfolioEngine";
  static constexpr const char16_t* Rendo_LQ_probeEngine = u"LQ_probeEngine";
  static constexpr const char16_t* Rendo_LQ_queryManager = u"LQ_queryManager";
  static constexpr const char16_t* Rendo_LQ_rulesEngine = u"LQ_rulesEngine";
  static constexpr const char16_t* Rendo_LQ_spcEngine = u"LQ_spcEngine";
};

}  // namespace RENDO_NS

#endif  // RENDOHELPER_ENGINE_SERVICES_H
