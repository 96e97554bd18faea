// sVSKDocInfo: a report document under construction on the report server.
#ifndef TESSARAN_VSK_DOC_INFO_H
#define TESSARAN_VSK_DOC_INFO_H

#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"

struct TESSARAN_API sVSKDocInfo {
  zq_utf8string docToken;  // the server's current document token
  zq_utf8string dpId;      // the document's data provider, named in run-query commands
};

#endif  // TESSARAN_VSK_DOC_INFO_H
