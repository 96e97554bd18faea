// Fixed ids, kinds and property names of the simulated repository.
#ifndef SDK_REPOSITORY_WELL_KNOWN_H
#define SDK_REPOSITORY_WELL_KNOWN_H

#include <cstdint>

namespace sdk {

// Repository tables: every object lives in exactly one.
enum class Table { InfoObjects, AppObjects, SystemObjects };

// Fixed object ids. Objects with parent 0 are the roots.
namespace ids {
inline constexpr std::int32_t kEveryoneGroup = 1;
// Membership in this group makes query treat the caller as an administrator when it checks
// visibility.
inline constexpr std::int32_t kAdministratorsGroup = 2;
inline constexpr std::int32_t kApplicationRoot = 4;  // parent of the application objects
inline constexpr std::int32_t kAdministratorUser = 12;
inline constexpr std::int32_t kTemporaryRoot = 16;  // parent of the sessions' temporary folders
inline constexpr std::int32_t kFavoritesRoot = 18;  // parent of every user's favorites folder
inline constexpr std::int32_t kUsersRoot = 19;
inline constexpr std::int32_t kGroupsRoot = 20;
inline constexpr std::int32_t kEventsRoot = 21;
inline constexpr std::int32_t kCorporateRoot = 23;  // root of the corporate folder tree
inline constexpr std::int32_t kUniverseRoot = 25;   // root of the universe folders (application table)
// The category ancestor-title walk in fillDerived stops at this root, so its title is never
// listed.
inline constexpr std::int32_t kCorporateCategoryRoot = 45;
// This is the personal counterpart of the corporate category root and ends the same title walk.
inline constexpr std::int32_t kPersonalCategoryRoot = 47;
inline constexpr std::int32_t kInboxRoot = 48;
// Every fixed id above is below this value.
inline constexpr std::int32_t kFirstFreeId = 100;
}  // namespace ids

// Object-kind identifiers.
namespace progids {
// Every kind identifier below begins with this prefix.
inline constexpr const char kPrefix[] = "LumoraEnterprise.";
inline constexpr const char kFolder[] = "LumoraEnterprise.Folder";
inline constexpr const char kFavoritesFolder[] = "LumoraEnterprise.FavoritesFolder";
inline constexpr const char kInbox[] = "LumoraEnterprise.InBox";
// Both this kind and the personal category are treated as categories by IsCategory, which is what
// fills a category's ancestor titles.
inline constexpr const char kCategory[] = "LumoraEnterprise.Category";
inline constexpr const char kPersonalCategory[] = "LumoraEnterprise.PersonalCategory";
inline constexpr const char kUser[] = "LumoraEnterprise.User";
inline constexpr const char kUserGroup[] = "LumoraEnterprise.UserGroup";
inline constexpr const char kUniverse[] = "LumoraEnterprise.Universe";
inline constexpr const char kProgram[] = "LumoraEnterprise.Program";
inline constexpr const char kEvent[] = "LumoraEnterprise.Event";
// Only objects of this kind get a computed SI_DASHBOARD_LEVEL. The level counts the page plus its
// consecutive dashboard-page ancestors.
inline constexpr const char kDashboardPage[] = "LumoraEnterprise.LQDashboardPage";
}  // namespace progids

// Property names the repository itself reads or writes.
namespace props {
// With kCuid, kName, kProgId, kKind, kObType, kParentId, kGuid, kRuid and kOwnerId, this is an
// identity property that SelectedOnly keeps even when a query did not select it.
inline constexpr const char kId[] = "SI_ID";
inline constexpr const char kCuid[] = "SI_CUID";
inline constexpr const char kGuid[] = "SI_GUID";
inline constexpr const char kRuid[] = "SI_RUID";
inline constexpr const char kName[] = "SI_NAME";
inline constexpr const char kProgId[] = "SI_PROGID";
inline constexpr const char kKind[] = "SI_KIND";
inline constexpr const char kObType[] = "SI_OBTYPE";
inline constexpr const char kParentId[] = "SI_PARENTID";
// Computed from the parent record's CUID at read time, ahead of any stored property of this name.
inline constexpr const char kParentCuid[] = "SI_PARENT_CUID";
inline constexpr const char kAncestor[] = "SI_ANCESTOR";
inline constexpr const char kDescription[] = "SI_DESCRIPTION";
inline constexpr const char kKeyword[] = "SI_KEYWORD";
inline constexpr const char kOwner[] = "SI_OWNER";
inline constexpr const char kOwnerId[] = "SI_OWNERID";
inline constexpr const char kCreationTime[] = "SI_CREATION_TIME";
inline constexpr const char kUpdateTs[] = "SI_UPDATE_TS";
inline constexpr const char kType[] = "SI_TYPE";
inline constexpr const char kData[] = "SI_DATA";
inline constexpr const char kDate[] = "SI_DATE";
// Computed as a nested bag holding kNumFiles and one SI_FILE entry per attached file, numbered
// from 1.
inline constexpr const char kFiles[] = "SI_FILES";
inline constexpr const char kNumFiles[] = "SI_NUM_FILES";
inline constexpr const char kTotal[] = "SI_TOTAL";
inline constexpr const char kGroupMembers[] = "SI_GROUP_MEMBERS";
inline constexpr const char kSubGroups[] = "SI_SUBGROUPS";
inline constexpr const char kDocuments[] = "SI_DOCUMENTS";
// Computed only for dashboard pages; other objects read any stored value instead.
inline constexpr const char kDashboardLevel[] = "SI_DASHBOARD_LEVEL";
inline constexpr const char kInstance[] = "SI_INSTANCE";
inline constexpr const char kNewJobId[] = "SI_NEW_JOB_ID";
inline constexpr const char kRecurring[] = "SI_RECURRING";
inline constexpr const char kSchedulingInfo[] = "SI_SCHEDULEINFO";
inline constexpr const char kProcessingInfo[] = "SI_PROCESSINFO";
// User objects.
inline constexpr const char kUserLocale[] = "SI_LOCALE";
inline constexpr const char kUserTimeZone[] = "SI_TIMEZONE";
inline constexpr const char kProductLocale[] = "SI_PRODUCT_LOCALE";
inline constexpr const char kViewingLocale[] = "SI_PREFERRED_VIEWING_LOCALE";
inline constexpr const char kUserAttributes[] = "SI_USER_ATTRIBUTES";
// Scheduling information (inside SI_SCHEDULEINFO).
inline constexpr const char kScheduleType[] = "SI_SCHEDULE_TYPE";
inline constexpr const char kIntervalHours[] = "SI_SCHEDULE_INTERVAL_HOURS";
inline constexpr const char kIntervalMinutes[] = "SI_SCHEDULE_INTERVAL_MINUTES";
inline constexpr const char kIntervalNDays[] = "SI_SCHEDULE_INTERVAL_NDAYS";
inline constexpr const char kIntervalMonths[] = "SI_SCHEDULE_INTERVAL_MONTHS";
inline constexpr const char kIntervalNthDay[] = "SI_SCHEDULE_INTERVAL_NTHDAY";
inline constexpr const char kScheduleValue[] = "SI_SCHEDULE_VALUE";
inline constexpr const char kRunNow[] = "SI_RUN_NOW";
inline constexpr const char kStartTime[] = "SI_STARTTIME";
inline constexpr const char kEndTime[] = "SI_ENDTIME";
inline constexpr const char kServerGroupChoice[] = "SI_SERVER_GROUP_CHOICE";
inline constexpr const char kServerGroup[] = "SI_SERVER_GROUP";
inline constexpr const char kOnBehalfOf[] = "SI_SCHEDULE_ON_BEHALF_OF";
inline constexpr const char kCalendarRunDays[] = "SI_CALENDAR_RUN_DAYS";
inline constexpr const char kIdList1[] = "SI_SCHEDULE_ID_LIST_1";
inline constexpr const char kIdList2[] = "SI_SCHEDULE_ID_LIST_2";
// Program objects (inside SI_PROCESSINFO).
inline constexpr const char kProgramType[] = "SI_TYPE";
inline constexpr const char kWorkingDir[] = "SI_WORKINGDIR";
inline constexpr const char kRunAsUser[] = "SI_USER";
inline constexpr const char kCredential[] = "SI_CRED_KEY";
inline constexpr const char kArguments[] = "SI_ARGS";
inline constexpr const char kEnvironment[] = "SI_ENVIRONMENT_VARS";
inline constexpr const char kProgramFiles[] = "SI_PROGRAM_FILES";
}  // namespace props

// Right numbers with a meaning inside the repository.
namespace rights {
inline constexpr std::int32_t kView = 3;
inline constexpr std::int32_t kOwnerForm = 0x20000000;
}  // namespace rights

}  // namespace sdk

#endif  // SDK_REPOSITORY_WELL_KNOWN_H
