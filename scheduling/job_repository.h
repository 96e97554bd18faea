// What the scheduler's members share about the repository: the fixed job
// folder and program object, the supervisor's info store and the catalogue
// texts they are titled with.
#ifndef TESSARAN_SCHEDULING_JOB_REPOSITORY_H
#define TESSARAN_SCHEDULING_JOB_REPOSITORY_H

#include <cstdint>
#include <string>

#include "com/com.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"

namespace scheduling {

// The one job folder and program object of a repository, found by CUID.
constexpr char kFolderCuid[] = "AZLZ7jajGphFnR5mM7wP5mk";
constexpr char kProgramCuid[] = "AVLbed4M.mFIl5aegl9WTQw";
constexpr char kFolderKind[] = "LumoraEnterprise.Folder";
constexpr char kProgramKind[] = "LumoraEnterprise.Program";
constexpr int32_t kFolderParentId = 23;
constexpr LONG kBinaryProgramType = 1;
constexpr LONG kEveryoneGroupId = 1;
constexpr char kProgramFile[] = "Harnlet.exe";

// Messages of the "toolsmsg" catalogue.
constexpr int kFolderTitleMessage = 133;
constexpr int kProgramTitleMessage = 134;
constexpr int kProgramTaskMessage = 138;

// Property names of a job's processing information.
constexpr char kJobType[] = "SI_JOB_TYPE";
constexpr char kLaunchType[] = "SI_JOB_LAUNCHTYPE";
constexpr char kJobParameter[] = "SI_JOB_PARAMETER";
constexpr char kRuleId[] = "SI_RULE_ID";
constexpr char kTokenAsArgument[] = "SI_TOKEN_AS_ARG";
constexpr char kProgramCanFailJob[] = "SI_PROGRAM_CAN_FAIL_JOB";
constexpr char kProgress[] = "SI_PROGRESS";

// The supervisor session's info store with a reference for the caller; null
// without a supervisor or without its store.
CComPtr<ISInfoStore> SupervisorStore();

// Message `number` of "toolsmsg" in `locale`; empty when there is none.
zq_utf8string CatalogueText(int number, const char* locale);

// A number in signed decimal, as every query of the scheduler writes ids.
inline std::string Decimal(int64_t value) { return std::to_string(value); }

}  // namespace scheduling

#endif  // TESSARAN_SCHEDULING_JOB_REPOSITORY_H
