// The type-code constants of module ASFTypes, in declaration order, then its
// unnamed sequence types. Their texts are written at build time from
// ASFTypes.idl (tools/idl_typecodes).
#ifndef TESSARAN_IDL_ASFTYPES_TYPECODES_H
#define TESSARAN_IDL_ASFTYPES_TYPECODES_H

#include "norvex/norvex.h"

// Each constant is only declared here. A namespace-scope const would otherwise have internal
// linkage, so extern is what lets every including file name the same object.
extern const OBTypeCodeConst ASFTypes__tc_UTF8String;
extern const OBTypeCodeConst ASFTypes__tc_UTF8StringSeq;
extern const OBTypeCodeConst ASFTypes__tc_UTF8StringSeqSeq;
extern const OBTypeCodeConst ASFTypes__tc_EntityId;
extern const OBTypeCodeConst ASFTypes__tc_ProcessLoad;
extern const OBTypeCodeConst ASFTypes__tc_LoadState;
extern const OBTypeCodeConst ASFTypes__tc_DeprecatedMethod;
extern const OBTypeCodeConst ASFTypes__tc_MethodNotImplemented;
extern const OBTypeCodeConst ASFTypes__tc_ObjectInfos;
extern const OBTypeCodeConst ASFTypes__tc_AbstractObject;
extern const OBTypeCodeConst ASFTypes__tc_TransientObject;
extern const OBTypeCodeConst ASFTypes__tc_PersistentObject;
extern const OBTypeCodeConst ASFTypes__tc_Service;
extern const OBTypeCodeConst ASFTypes__tc_Entity;
extern const OBTypeCodeConst ASFTypes__tc_Talky;
extern const OBTypeCodeConst ASFTypes__tc_EntityHome;
// These three names place the EntityHome scope between the module and __tc_, as in
// ASFTypes_EntityHome__tc_EntityNotAvailable, rather than using plain ASFTypes__tc_.
extern const OBTypeCodeConst ASFTypes_EntityHome__tc_EntityNotAvailable;
extern const OBTypeCodeConst ASFTypes_EntityHome__tc_NotHostedEntity;
extern const OBTypeCodeConst ASFTypes_EntityHome__tc_NotExposedEntity;
extern const OBTypeCodeConst ASFTypes__tc_ObjectSeq;
extern const OBTypeCodeConst ASFTypes__tc_IntraService;
extern const OBTypeCodeConst ASFTypes__tc_IntraServiceSeq;
extern const OBTypeCodeConst ASFTypes__tc_TalkyId;
extern const OBTypeCodeConst ASFTypes__tc_TalkyHomeId;
extern const OBTypeCodeConst ASFTypes__tc_NamedTalkyRepoIds;
// The type code of the exception that getTalkyById and getTalky pass to invokeTwoWay as
// ASFTypes_TalkyNotAvailable.
extern const OBTypeCodeConst ASFTypes__tc_TalkyNotAvailable;
extern const OBTypeCodeConst ASFTypes__tc_TalkyNotRemoved;
// TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS in talky_home.cpp binds TalkyHome and NamedTalky to
// these two constants.
extern const OBTypeCodeConst ASFTypes__tc_TalkyHome;
extern const OBTypeCodeConst ASFTypes__tc_NamedTalky;
// The Chunking names carry the same kind of extra scope, ASFTypes_Chunking__tc_, instead of the
// module prefix alone.
extern const OBTypeCodeConst ASFTypes_Chunking__tc_BinaryData;
extern const OBTypeCodeConst ASFTypes_Chunking__tc_BinaryDataChunk;
extern const OBTypeCodeConst ASFTypes_Chunking__tc_BinaryDataChunks;
extern const OBTypeCodeConst ASFTypes_Chunking__tc_BinaryDataContainer;
extern const OBTypeCodeConst ASFTypes_Chunking__tc_PushedBinaryDataHandler;
// The unnamed sequence types (what the Any operators of the sequences carry).
extern const OBTypeCodeConst ASFTypes__tc_seq_UTF8String;
// ASFTypes__tc_seq_UTF8String is a separate constant from ASFTypes__tc_UTF8StringSeq above.
// CosTrading likewise keeps both __tc_PropertySeq and __tc_seq_Property, and its Any support uses
// the seq_ one.
extern const OBTypeCodeConst ASFTypes__tc_seq_UTF8StringSeq;
extern const OBTypeCodeConst ASFTypes__tc_seq_Object;
extern const OBTypeCodeConst ASFTypes__tc_seq_IntraService;

#endif  // TESSARAN_IDL_ASFTYPES_TYPECODES_H
