// The marker that finds a job's new instance: written as the program's
// description just before scheduling, copied into the instance, and searched
// for afterwards.
#ifndef TESSARAN_SCHEDULING_JOB_MARKER_H
#define TESSARAN_SCHEDULING_JOB_MARKER_H

#include "talvoc/zq_utf8string.h"

namespace scheduling {

// A decimal text that no other call returns: the process id, a process-wide
// counter and random bits drawn once per process, so two calls differ on
// one thread, across threads (also within one second) and across processes
// that share the repository.
zq_utf8string NewJobMarker();

}  // namespace scheduling

#endif  // TESSARAN_SCHEDULING_JOB_MARKER_H
