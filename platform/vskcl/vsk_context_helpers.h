// Filling a context from the server's session.
//
// updateContext(ctx, serialized): keeps the serialized session text in the
// context (key vskKeys::ServerSession); the engine's requests carry it.
// updateContextFromServerToken does the same from a logon token's text.
// cleanContext(ctx) drops it again. A null context is ignored.
#ifndef VSKCL_VSK_CONTEXT_HELPERS_H
#define VSKCL_VSK_CONTEXT_HELPERS_H

#include "talvoc/zq_utf8string.h"
#include "vskcl/vsk_context.h"

namespace vskContextHelpers {
void updateContext(vskModifiableContext* context, const zq_utf8string& serializedSession);
void updateContextFromServerToken(vskModifiableContext* context, const zq_utf8string& token);
void cleanContext(vskModifiableContext* context);
}  // namespace vskContextHelpers

#endif  // VSKCL_VSK_CONTEXT_HELPERS_H
