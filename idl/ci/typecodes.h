// The type-code constants of module ci, in declaration order, then its
// unnamed sequence types. Their texts are written at build time from ci.idl
// (tools/idl_typecodes).
#ifndef TESSARAN_IDL_CI_TYPECODES_H
#define TESSARAN_IDL_CI_TYPECODES_H

#include "norvex/norvex.h"

extern const OBTypeCodeConst ci__tc_ciobject;
extern const OBTypeCodeConst ci__tc_LongSeq;
extern const OBTypeCodeConst ci__tc_AuthObjIds;
extern const OBTypeCodeConst ci__tc_AuthObjIdsSeq;
extern const OBTypeCodeConst ci__tc_SATransPassport;
extern const OBTypeCodeConst ci__tc_SATransInfo;
extern const OBTypeCodeConst ci__tc_StringSeq;
extern const OBTypeCodeConst ci__tc_SACorbaExceptionMsg;
extern const OBTypeCodeConst ci__tc_SACorbaExceptionMsgSeq;
extern const OBTypeCodeConst ci__tc_SACorbaSubsystemException;
extern const OBTypeCodeConst ci__tc_seq_long;
extern const OBTypeCodeConst ci__tc_seq_AuthObjIds;
extern const OBTypeCodeConst ci__tc_seq_SACorbaExceptionMsg;

#endif  // TESSARAN_IDL_CI_TYPECODES_H
