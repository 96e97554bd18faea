// The type-code constants of module OVVSKServer, in declaration order, then
// its unnamed sequence type. Their texts are written at build time from
// OVVSKServer.idl as configured with the build's repository-id prefix
// (TESSARAN_VSK_PREFIX), the prefix the client classes' ids use too.
#ifndef TESSARAN_IDL_OVVSKSERVER_TYPECODES_H
#define TESSARAN_IDL_OVVSKSERVER_TYPECODES_H

#include "norvex/norvex.h"

extern const OBTypeCodeConst OVVSKServer__tc_blob_type;
extern const OBTypeCodeConst OVVSKServer__tc_Blob;
extern const OBTypeCodeConst OVVSKServer__tc_BlobSeq;
extern const OBTypeCodeConst OVVSKServer__tc_TokenMode;
extern const OBTypeCodeConst OVVSKServer__tc_CancelMode;
extern const OBTypeCodeConst OVVSKServer__tc_CategoriesAndDocumentsMode;
extern const OBTypeCodeConst OVVSKServer__tc_DrillMode;
extern const OBTypeCodeConst OVVSKServer__tc_DocType;
extern const OBTypeCodeConst OVVSKServer__tc_GetPagesMode;
extern const OBTypeCodeConst OVVSKServer__tc_FormulaQualif;
extern const OBTypeCodeConst OVVSKServer__tc_SaveDocType;
extern const OBTypeCodeConst OVVSKServer__tc_DPOutputFormat;
extern const OBTypeCodeConst OVVSKServer__tc_MessageType;
extern const OBTypeCodeConst OVVSKServer__tc_RequestStatusInfos;
extern const OBTypeCodeConst OVVSKServer__tc_SendMessageType;
extern const OBTypeCodeConst OVVSKServer__tc_SendMessageResult;
extern const OBTypeCodeConst OVVSKServer__tc_OVVSK;
extern const OBTypeCodeConst OVVSKServer__tc_seq_Blob;

#endif  // TESSARAN_IDL_OVVSKSERVER_TYPECODES_H
