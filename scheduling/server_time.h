// The time text the scheduler client reports as the server's time.
#ifndef TESSARAN_SCHEDULING_SERVER_TIME_H
#define TESSARAN_SCHEDULING_SERVER_TIME_H

#include <ctime>

#include "talvoc/zq_utf8string.h"

namespace scheduling {

// `time` in local calendar time as "M/D/YYYY H:M:S", every number in decimal
// without leading zeros (09:05:07 on 3 June 2011 is "6/3/2011 9:5:7").
zq_utf8string ServerTimeText(std::time_t time);

}  // namespace scheduling

#endif  // TESSARAN_SCHEDULING_SERVER_TIME_H
