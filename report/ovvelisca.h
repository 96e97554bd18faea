// The report client as the library's own code uses it: the exported class and
// the calling convention its members (and the document classes) follow.
#ifndef TESSARAN_REPORT_OVVELISCA_H
#define TESSARAN_REPORT_OVVELISCA_H

#include "report/vsk_call.h"
#include "tessaran/ovvelisca.h"

#endif  // TESSARAN_REPORT_OVVELISCA_H
