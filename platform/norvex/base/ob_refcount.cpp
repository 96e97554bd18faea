/*
 * Gives the virtual destructor of the reference-counted base an empty, defaulted body.
 */
#include "norvex/base/ob_refcount.h"

OBRefCount::~OBRefCount() = default;
