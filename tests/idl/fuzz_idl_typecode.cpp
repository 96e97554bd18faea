// libFuzzer target: type codes and Anys from hostile bytes. The input is read
// as a type-code encapsulation (compared with the library's constants) and as
// an Any whose value the generated extraction operators then decode. Any CORBA
// exception is a correct outcome; a crash, a leak or a sanitizer report is not.
#include <cstddef>
#include <cstdint>

#include "ASFTypes/ASFTypes.h"
#include "CosTrading/CosTrading.h"
#include "OVVSKServer/OVVSKServer.h"
#include "ci/ci.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    CORBA_TypeCode_var tc(OBReadTypeCodeEncapsulation(data, size));
    for (const OBTypeCodeConst* known :
         {&OVVSKServer__tc_Blob, &CosTrading__tc_OfferSeq, &ci__tc_AuthObjIdsSeq, &ASFTypes__tc_ObjectInfos,
          &OVVSKServer__tc_OVVSK}) {
      tc->equal(*known);
    }
    tc->_OB_toHex();
  } catch (const CORBA_Exception&) {
  }
  if (size == 0) return 0;
  try {
    OBReadPos pos(data + 1, size - 1);
    CORBA_Any any;
    OBUnmarshal(any, pos, (data[0] & 1) != 0);
    const OVVSKServer_BlobSeq* blobs = nullptr;
    const CosTrading_OfferSeq* offers = nullptr;
    const ci_AuthObjIdsSeq* ids = nullptr;
    const ASFTypes_Chunking_BinaryDataContainer* container = nullptr;
    OVVSKServer_TokenMode mode = OVVSKServer_TM_MEMORY;
    OVVSKServer_OVVSK* server = nullptr;
    if (!(any >>= blobs) && !(any >>= offers) && !(any >>= ids) && !(any >>= container) && !(any >>= mode)) {
      any >>= server;
    }
  } catch (const CORBA_Exception&) {
  }
  return 0;
}
