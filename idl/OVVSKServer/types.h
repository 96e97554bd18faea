// The data types of module OVVSKServer: the blob record and its sequence, the
// six enumerations and the unsigned-long typedefs.
//
// An enum travels as its unsigned long value; its underlying type is that
// unsigned long, so a value outside the enumeration is representable and is
// sent unchanged.
#ifndef TESSARAN_IDL_OVVSKSERVER_TYPES_H
#define TESSARAN_IDL_OVVSKSERVER_TYPES_H

#include "ASFTypes/data_types.h"
#include "OVVSKServer/typecodes.h"
#include "binding/ob_value_support.h"
#include "norvex/norvex.h"

typedef OBFixSeq<CORBA_Octet> OVVSKServer_blob_type;
typedef OBVar<OVVSKServer_blob_type> OVVSKServer_blob_type_var;

// Both sequences are held by value: empty by default, copied deeply.
struct OVVSKServer_Blob {
  ASFTypes_UTF8String mimeType;
  OVVSKServer_blob_type blobContent;
};
typedef OBVar<OVVSKServer_Blob> OVVSKServer_Blob_var;
typedef OBVarSeq<OVVSKServer_Blob> OVVSKServer_BlobSeq;
typedef OBVar<OVVSKServer_BlobSeq> OVVSKServer_BlobSeq_var;

enum OVVSKServer_TokenMode : CORBA_ULong {
  OVVSKServer_TM_MEMORY,
  OVVSKServer_TM_PERSISTENT,
  OVVSKServer_TM_FORCE_PERSISTENT
};
enum OVVSKServer_CancelMode : CORBA_ULong {
  OVVSKServer_CM_PARTIAL,
  OVVSKServer_CM_DISCARD,
  OVVSKServer_CM_RESTORE,
  OVVSKServer_CM_PARTIAL_NOCOMMIT
};
typedef CORBA_ULong OVVSKServer_CategoriesAndDocumentsMode;
enum OVVSKServer_DrillMode : CORBA_ULong {
  OVVSKServer_DM_ON,
  OVVSKServer_DM_ON_WITHOUT_COPY,
  OVVSKServer_DM_OFF
};
typedef CORBA_ULong OVVSKServer_DocType;
enum OVVSKServer_GetPagesMode : CORBA_ULong { OVVSKServer_GPM_NORMAL, OVVSKServer_GPM_DRILL };
typedef CORBA_ULong OVVSKServer_FormulaQualif;
enum OVVSKServer_SaveDocType : CORBA_ULong { OVVSKServer_SDT_VSKDocument, OVVSKServer_SDT_VSKTestXml };
enum OVVSKServer_DPOutputFormat : CORBA_ULong { OVVSKServer_DP_VSK, OVVSKServer_DP_FC };
typedef CORBA_ULong OVVSKServer_MessageType;
typedef CORBA_ULong OVVSKServer_RequestStatusInfos;
typedef CORBA_ULong OVVSKServer_SendMessageType;
typedef CORBA_ULong OVVSKServer_SendMessageResult;

TESSARAN_IDL_MARSHAL_FUNCTIONS(OVVSKServer_Blob)
TESSARAN_IDL_VALUE_ANY_OPERATORS(OVVSKServer_Blob)
TESSARAN_IDL_MARSHAL_FUNCTIONS(OVVSKServer_BlobSeq)
TESSARAN_IDL_VALUE_ANY_OPERATORS(OVVSKServer_BlobSeq)
TESSARAN_IDL_ENUM_ANY_OPERATORS(OVVSKServer_TokenMode)
TESSARAN_IDL_ENUM_ANY_OPERATORS(OVVSKServer_CancelMode)
TESSARAN_IDL_ENUM_ANY_OPERATORS(OVVSKServer_DrillMode)
TESSARAN_IDL_ENUM_ANY_OPERATORS(OVVSKServer_GetPagesMode)
TESSARAN_IDL_ENUM_ANY_OPERATORS(OVVSKServer_SaveDocType)
TESSARAN_IDL_ENUM_ANY_OPERATORS(OVVSKServer_DPOutputFormat)

#endif  // TESSARAN_IDL_OVVSKSERVER_TYPES_H
