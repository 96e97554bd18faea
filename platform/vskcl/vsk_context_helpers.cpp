#include "vskcl/vsk_context_helpers.h"

namespace vskContextHelpers {

void updateContext(vskModifiableContext* context, const zq_utf8string& serializedSession) {
  if (context) context->SetProperty(vskKeys::ServerSession, serializedSession);
}

void updateContextFromServerToken(vskModifiableContext* context, const zq_utf8string& token) {
  if (context) context->SetProperty(vskKeys::ServerSession, token);
}

void cleanContext(vskModifiableContext* context) {
  if (context) context->RemoveProperty(vskKeys::ServerSession);
}

}  // namespace vskContextHelpers
