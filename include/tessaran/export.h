// Marks what a host may call: the classes and functions of the library's
// published surface. Everything else stays inside the shared object, which is
// built with hidden visibility by default.
#pragma once

#if defined(__GNUC__)
#define TESSARAN_API __attribute__((visibility("default")))
#else
#define TESSARAN_API
#endif

#include "tessaran/config.h"
