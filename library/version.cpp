/*
 * Exposes the library's version text and an exported shared-object version constant.
 */
#include "tessaran/config.h"

namespace tessaran {

const char* LibraryVersion() noexcept { return TESSARAN_VERSION_TEXT; }

namespace abi {
const int TESSARAN_ABI_ANCHOR_NAME = TESSARAN_SOVERSION;
}  // namespace abi

}  // namespace tessaran
