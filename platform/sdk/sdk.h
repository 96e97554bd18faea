// The enterprise SDK stand-in: in-process COM objects over a simulated
// repository, for the library to log on and work on the repository through.
//
// What it provides, type by type (details in each header):
//
//  com/session_interfaces.h  CLSID_PlatformSessionManager (registered for
//      CoCreateInstance when the library loads), ISessionMgr (Logon with
//      user, password, CMS name and authentication; LogonWithToken, which
//      accepts a token with "ONEOFF" appended and succeeds only with S_OK),
//      ISEnterpriseSession (token manager, GetService("InfoStore"), CMS name,
//      user information, locale, time zone, serialized session, rights and
//      security-cache services), ILogonTokenMgr, ISUserInfo (id, name,
//      locales, time zone, attributes). NxLocale, NxTimeZone.
//  com/store_interfaces.h  ISInfoStore (Query, Commit, Schedule,
//      NewInfoObjectCollection, PluginMgr, TemporaryFolderID), ISInfoObjects
//      (Count, Item from 1, Add, Copy, Remove/Delete), ISInfoObject (id,
//      parent, title, description, keywords, CUID, parent CUID, ProgID, type,
//      kind, property get/set by name, bag, holding collection, files,
//      scheduling/processing/security information, Unlock), ISProperties
//      (Count, Item by name or index, Add with SI_PROPERTY_FLAG_BAG /
//      SI_PROPERTY_FLAG_ENCRYPTED, Remove), ISProperty, ISFiles, ISFile,
//      ISPluginMgr, ISPluginInfo.
//  com/relation_interfaces.h  ISObjectRelativeIDs, ISObjectRelativeStringIDs,
//      ISGroupAssociates, ISUserGroup, ISPluginInterface (file extensions),
//      ISCorporateCategory, ISPersonalCategory (path, document ids).
//  com/schedule_interfaces.h  ISSchedulingInfo, ISCalendarRunDays,
//      ISCalendarRunDay, ISProcessingInfo, ISSecurityInfo,
//      ISObjectPrincipals, ISObjectPrincipal, ISProgram
//      {07769390-3F03-44C7-85B2-B43B3C051B76}, ISBinaryProgram,
//      ISDashboardPage {F237B6CE-0A0D-425D-95C5-984F4085FB61}, ISEvent
//      {E3F861C0-9E16-4BCD-A9F8-FE93FE84CE2D}, ISEventTrigger. NxScheduleType.
//  com/rights_interfaces.h  ISRightsAdmin (QueryRight), ISCacheControllerAdmin
//      (Batch, CacheRight), ISBatch (Begin, Commit, Rollback by cookie),
//      ISRightsBatch {87DA48D1-C79B-11D2-B329-00A0C9B04E87} (Prepare).
//  com/sdk_errors.h  SDK_E_QUERY_SYNTAX, SDK_E_NOT_FOUND, SDK_E_LOCKED,
//      SDK_E_CONFLICT, SDK_E_READ_ONLY, SDK_E_LOGON_FAILED.
//  com/current_repository.h  InstallRepository / CurrentRepository: the
//      repository the session manager logs on to.
//  repository/repository.h  sdk::Repository: the simulated repository (three
//      tables, indexes on SI_ID, SI_CUID, SI_PARENTID, SI_PROGID, the query
//      language, commits, scheduling, users, groups, tokens, rights) with its
//      diagnostics: faults() (sdk::FaultInjector) and activity()
//      (sdk::ActivityLog: call and logon counts, query log, batch log).
//  jobs/job_server.h  sdk::JobServer: the platform's scheduler (recurring
//      instances of a job, runs recording what a program would start with).
//  query/parser.h  the query language's parser (sdk::query::Parse).
//  testing/repository_builder.h  sdk::testing::RepositoryBuilder: a
//      repository in a few lines.
//  testing/scoped.h  ScopedRepository, ScopedClock.
//  sample/sample_loader.h  LoadRepositoryFile / LoadRepositoryDescription:
//      a repository from an XML description (sample/sample_repository.xml).
#ifndef SDK_SDK_H
#define SDK_SDK_H

#include "sdk/com/current_repository.h"
#include "sdk/com/relation_interfaces.h"
#include "sdk/com/rights_interfaces.h"
#include "sdk/com/schedule_interfaces.h"
#include "sdk/com/sdk_errors.h"
#include "sdk/com/session_interfaces.h"
#include "sdk/com/store_interfaces.h"
#include "sdk/jobs/job_server.h"
#include "sdk/query/parser.h"
#include "sdk/repository/repository.h"
#include "sdk/sample/sample_loader.h"
#include "sdk/testing/repository_builder.h"
#include "sdk/testing/scoped.h"

#endif  // SDK_SDK_H
