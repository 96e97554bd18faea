// Placeholder: the members of this file are being written.
#include "tessaran/nxsession.h"

DocumentType NXSession::_getDocTypeByProgID(OLECHAR* /*progId*/) { return DocTypeUnknown; }
bool NXSession::_getProgIDFromDocType(DocumentType /*type*/, CComBSTR& /*progId*/) { return false; }
