// zqDeploy: how the platform stores connection fields, as the library reads
// them back. Built on the 32-bit line only.
//
// Deploy::Codec (codecs.h)
//   Base64::decode_block: four characters -> up to three bytes ('=' pads the
//   last group); InvalidEncodedData for a character outside the alphabet.
//   LetVis::decode_char(c, state, out): two letters per byte ('A'-'P' the
//   high half, then 'a'-'p' the low half); true when a byte is complete;
//   InvalidEncodedData for any other character or order. Encoders of both
//   (tests and the component stand-ins build stored fields with them).
//
// Deploy::Crypto (crypto.h)
//   Factory{mode, make()}: make() creates the engine (owned by the caller)
//   and sets the mode word from the deployment's configuration:
//   MODE_BASE64 (0x01000000) selects Base64, any other word LetVis.
//   Engine_Base: blockSize(), decrypt(in, out, n) block by block;
//   InvalidDecryptBufferSize(done) when n is not a whole number of blocks.
//   The cipher is a reversible test transform whose key lives only here;
//   testing::Encrypt is its other direction. Nothing here is secret-grade.
#ifndef ZQDEPLOY_ZQDEPLOY_H
#define ZQDEPLOY_ZQDEPLOY_H

#include "zqdeploy/codecs.h"
#include "zqdeploy/crypto.h"

#endif  // ZQDEPLOY_ZQDEPLOY_H
