// Module ASFTypes::Chunking: binary data handed over in chunks.
#ifndef TESSARAN_IDL_ASFTYPES_CHUNKING_H
#define TESSARAN_IDL_ASFTYPES_CHUNKING_H

#include "ASFTypes/base_interfaces.h"

typedef OBFixSeq<CORBA_Octet> ASFTypes_Chunking_BinaryData;
typedef OBVar<ASFTypes_Chunking_BinaryData> ASFTypes_Chunking_BinaryData_var;

struct ASFTypes_Chunking_BinaryDataChunk {
  ASFTypes_Chunking_BinaryData data;
  CORBA_Boolean hasNext = false;
};
typedef OBVar<ASFTypes_Chunking_BinaryDataChunk> ASFTypes_Chunking_BinaryDataChunk_var;
TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_Chunking_BinaryDataChunk)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_Chunking_BinaryDataChunk)

class ASFTypes_Chunking_BinaryDataChunks : virtual public ASFTypes_Talky {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_Chunking_BinaryDataChunks)

  virtual CORBA_Boolean hasNext();
  // A new record; the caller deletes it.
  virtual ASFTypes_Chunking_BinaryDataChunk* next();
  // Two-way: waits for the server's reply.
  virtual void destroy();
};

typedef ASFTypes_Chunking_BinaryDataChunks* ASFTypes_Chunking_BinaryDataChunks_ptr;
typedef OBObjVar<ASFTypes_Chunking_BinaryDataChunks> ASFTypes_Chunking_BinaryDataChunks_var;
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_Chunking_BinaryDataChunks)

// `chunks` holds one count (nil until set); it is read as a reply's typed
// references are (no remote type check).
struct ASFTypes_Chunking_BinaryDataContainer {
  CORBA_Long error = 0;
  ASFTypes_Chunking_BinaryData rawData;
  ASFTypes_Chunking_BinaryDataChunks_var chunks;
};
typedef OBVar<ASFTypes_Chunking_BinaryDataContainer> ASFTypes_Chunking_BinaryDataContainer_var;
TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_Chunking_BinaryDataContainer)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_Chunking_BinaryDataContainer)

class ASFTypes_Chunking_PushedBinaryDataHandler : virtual public CORBA_Object {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_Chunking_PushedBinaryDataHandler)

  virtual CORBA_ULong pushBinaryDataChunk(const ASFTypes_Chunking_BinaryDataChunk& chunk);
};

typedef ASFTypes_Chunking_PushedBinaryDataHandler* ASFTypes_Chunking_PushedBinaryDataHandler_ptr;
typedef OBObjVar<ASFTypes_Chunking_PushedBinaryDataHandler> ASFTypes_Chunking_PushedBinaryDataHandler_var;
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_Chunking_PushedBinaryDataHandler)

#endif  // TESSARAN_IDL_ASFTYPES_CHUNKING_H
