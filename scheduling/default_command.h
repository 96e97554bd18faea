// The command argument a scheduled job's program starts with when the caller
// gives none: the engine service that runs the job type, then its command.
#ifndef TESSARAN_SCHEDULING_DEFAULT_COMMAND_H
#define TESSARAN_SCHEDULING_DEFAULT_COMMAND_H

#include <cstdint>

#include "talvoc/zq_utf8string.h"

namespace scheduling {

// Empty for a job type without a command (3, 5, or outside 0..9) and for a
// launch type other than 0 or 1, whatever `given` holds; otherwise `given`
// when it is not empty; otherwise the engine service name followed by the
// type's command, which begins and ends with one blank.
zq_utf8string DefaultCommand(int32_t jobType, int32_t launchType, const zq_utf8string& given);

}  // namespace scheduling

#endif  // TESSARAN_SCHEDULING_DEFAULT_COMMAND_H
