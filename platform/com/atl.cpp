/*
 * Defines AtlThrow, which always throws CAtlException with the given HRESULT.
 */
#include "com/atl.h"

void AtlThrow(HRESULT hr) { throw CAtlException(hr); }
