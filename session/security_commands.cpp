// Security commands: which product features the session's user may use. All
// rights are fetched in one batch of the security cache controller and kept
// as three strings of letters, one per command ('E' enabled, 'D' not, 'O' in
// the Quenmar string for commands that are not rights); every question after
// that is a lookup in a string.
#include <iterator>
#include <string>

#include "session/session_process.h"
#include "tessaran/nxsession.h"

namespace {

// Each family's letter string has this many letters: Korvel covers commands 268 to 342, Quenmar
// covers commands 0 to 50, and HVR covers commands 2316 to 2324.
constexpr std::size_t kKorvelCount = 75;
constexpr std::size_t kQuenmarCount = 51;
constexpr std::size_t kHvrCount = 9;
constexpr int32_t kFirstKorvelCommand = 268;
constexpr int32_t kFirstHvrCommand = 2316;
constexpr int32_t kSystemSetupCommand = 319;
// 319 - 268 = 51, the position of the single 'X' in kKorvelLayout.
constexpr std::size_t kSystemSetupPosition = kSystemSetupCommand - kFirstKorvelCommand;
// Command 13 is looked up directly as position 13 of the Quenmar string, which kQuenmarLayout
// marks 'S'.
constexpr int32_t kSupervisorCommand = 13;
// The gate right of every family and the plain rights registered with it.
constexpr LONG kGateRight = 3;
// This id is registered in the cache together with the gate right. It is passed bare, without
// being combined with the object's kind.
constexpr LONG kPlainRight = 63;
// Passed with every right query; its meaning is the platform's.
constexpr LONG kRightQueryMode = 31;
// Only an answer of 1 turns a letter to 'E'. The preset answer of 2, when it is the gate's reply,
// leaves a family's preset letters untouched. An answer of 4 stops only the Korvel family; the
// Quenmar and HVR families still read their rights after it.
constexpr LONG kAnswerGranted = 1;
constexpr LONG kAnswerUnknown = 2;
constexpr LONG kAnswerStop = 4;

// Only kEnabled counts as granted in _checkSecurityCmd, so kDisabled and kNotARight both read as
// "not enabled".
constexpr char kEnabled = 'E';
constexpr char kDisabled = 'D';
constexpr char kNotARight = 'O';

// Korvel positions (command 268 + position): 'R' read from the platform,
// 'D' never enabled, 'X' the system-setup command, whose letter runs the
// other way ('E' means that system setup is closed to the user).
constexpr char kKorvelLayout[] =
    "RRRRRRRDRDRRRRRRRRRRDDDRRRRRDRDDDRRRRRDDRRRRDDRRRRRXRDRRRRRRRRRRRRRDRRRRRRD";
// sizeof counts the trailing NUL, hence the - 1. A layout edited to the wrong length fails to
// compile instead of shifting every later command's position.
static_assert(sizeof kKorvelLayout - 1 == kKorvelCount, "one letter per Korvel command");

// Quenmar positions (command = position): 'O' and 'D' as they stand, 'R'
// read, 'S' the supervisor flag.
constexpr char kQuenmarLayout[] = "OOOOOOOOODOROSDODOOOOROOOOORODDOOOOOODORRRRROOOOOOO";
static_assert(sizeof kQuenmarLayout - 1 == kQuenmarCount, "one letter per Quenmar command");

// What registering a family reports when a step fails.
struct FamilyTexts {
  // These hold one text per failing step of _cacheApplicationRights, in the order the steps run.
  const char* readId;
  const char* readProgId;
  const char* readType;
  const char* cacheGateRight;
  const char* cachePlainRight;
};

constexpr FamilyTexts kKorvelTexts{"get app ID failed in _cacheKorvelRights", "get app progID failed in _cacheKorvelRights",
                                   "get app object type failed in _cacheKorvelRights",
                                   "get cache bool failed in _cacheKorvelRights",
                                   "get cache bool failed in _cacheKorvelRights"};
constexpr FamilyTexts kQuenmarTexts{"get object ID failed in _cacheQuenmarRights",
                                    "get prog ID failed in _cacheQuenmarRights",
                                    "get object type failed in _cacheQuenmarRights",
                                    "get cache bool failed in _cacheQuenmarRights",
                                    "get cache bool failed in _cacheQuenmarRights"};
constexpr FamilyTexts kTamsorTexts{"get object ID failed in _cacheTamsorRights", "get Prog ID failed in _cacheTamsorRights",
                                   "get object type failed in _cacheTamsorRights",
                                   "cache bool failed in _cacheTamsorRights",
                                   "get cache bool failed in _cacheTamsorRights"};

// The commands whose rights a family registers.
std::vector<int32_t> FamilyCommands(ApplicationObjectType type) {
  // Korvel registers every position not marked 'D', including the 'X' system-setup command 319.
  // Quenmar registers only its 'R' positions, and Tamsor registers all nine commands from 2316.
  // Any other type yields an empty list.
  std::vector<int32_t> commands;
  switch (type) {
    case ApplicationObjectKorvel:
      for (std::size_t p = 0; p < kKorvelCount; ++p) {
        if (kKorvelLayout[p] != 'D') commands.push_back(kFirstKorvelCommand + static_cast<int32_t>(p));
      }
      break;
    case ApplicationObjectQuenmar:
      for (std::size_t p = 0; p < kQuenmarCount; ++p) {
        if (kQuenmarLayout[p] == 'R') commands.push_back(static_cast<int32_t>(p));
      }
      break;
    case ApplicationObjectTamsor:
      for (std::size_t p = 0; p < kHvrCount; ++p) commands.push_back(kFirstHvrCommand + static_cast<int32_t>(p));
      break;
  }
  return commands;
}

// Any type other than Quenmar or Tamsor reports with the Korvel texts.
const FamilyTexts& TextsOf(ApplicationObjectType type) {
  switch (type) {
    case ApplicationObjectQuenmar:
      return kQuenmarTexts;
    case ApplicationObjectTamsor:
      return kTamsorTexts;
    default:
      return kKorvelTexts;
  }
}

// The platform's number of a right: the carrying object's type in the high
// half, the right id in the low half.
LONG RightNumber(int32_t kind, int32_t rightId) {
  // Example: kind 5 and right id 52 give (5 << 16) | 52 = 327732.
  return static_cast<LONG>((static_cast<uint32_t>(kind) << 16) | static_cast<uint32_t>(rightId));
}

// A family's three texts must all be non-empty before its rights are queried; _batchFetchRights
// applies this check to the Quenmar family.
bool Present(const CComBSTR& text) { return text.Length() > 0; }

// A command's position in its string; commands below the family's first
// give a huge position, which no string reaches.
uint32_t PositionOf(int32_t command, int32_t first) { return static_cast<uint32_t>(int64_t{command} - first); }

}  // namespace

// ---- Lookups --------------------------------------------------------------------

bool NXSession::isOrvikSecCmdEnabled(int32_t command, zq_utf8string& err) {
  // The command is the position itself. A negative command casts to a huge position that no string
  // reaches, so the lookup answers false.
  if (!_checkSessionValid(err)) return false;
  // The first lookup loads every letter. A failure lands in err, but the lookup still answers from
  // whatever letters were left.
  if (!m_secCmdsLoaded) _initExSecCmd(err);
  return _checkSecurityCmd(m_orvikSecCmds, static_cast<uint32_t>(command));
}

bool NXSession::isOrvikSecCmdEnabled(int32_t command) {
  zq_utf8string err;
  return isOrvikSecCmdEnabled(command, err);
}

bool NXSession::isLQSecCmdEnabled(int32_t command, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  if (!m_secCmdsLoaded) _initExSecCmd(err);
  // A supervisor is answered true before any letter is read, even for the inverted system-setup
  // command 319.
  if (isSupervisorSession(err)) return true;
  // Example: command 300 gives position 32, which kKorvelLayout marks 'D'. It stays disabled
  // unless resetSecCmd changes it.
  return _checkSecurityCmd(m_krSecCmds, PositionOf(command, kFirstKorvelCommand));
}

bool NXSession::isLQSecCmdEnabled(int32_t command) {
  zq_utf8string err;
  return isLQSecCmdEnabled(command, err);
}

bool NXSession::isHVRSecCmdEnabled(int32_t command, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  if (!m_secCmdsLoaded) _initExSecCmd(err);
#ifndef TESSARAN_LINE32
  // This line never reads the HVR letters: only the supervisor has them.
  if (isSupervisorSession(err)) return true;
#endif
  // Example: command 2320 gives position 4 of the nine HVR letters.
  return _checkSecurityCmd(m_hvrSecCmds, PositionOf(command, kFirstHvrCommand));
}

bool NXSession::isHVRSecCmdEnabled(int32_t command) {
  zq_utf8string err;
  return isHVRSecCmdEnabled(command, err);
}

// Every command, with or without an error string, is answered true.
bool NXSession::isUserSecCmdEnabled(int /*command*/, zq_utf8string* /*err*/) { return true; }

bool NXSession::isSupervisorSession(zq_utf8string& err) {
  // The current supervisor session is recognised by identity. Any other session depends on its
  // Quenmar letter 13, which the fetch fills either from the supervisor flag or, in the
  // TESSARAN_LINE32 build, with all 'E' for a supervisor.
  if (this == session_core::CurrentSupervisor()) return true;
  return isOrvikSecCmdEnabled(kSupervisorCommand, err);
}

bool NXSession::isSupervisorSession() {
  zq_utf8string err;
  return isSupervisorSession(err);
}

bool NXSession::HasAccessToSystemSetup(zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  if (isSupervisorSession(err)) return true;
  // The system-setup letter is inverted, so a lookup that answers false means access. The fetch
  // presets that letter to 'E', which means a fetch that fails before reading it leaves system
  // setup closed.
  if (!isLQSecCmdEnabled(kSystemSetupCommand, err)) return true;
  err = "not supervisor";
  return false;
}

bool NXSession::ToolsGetUserSecurityCmds(zq_utf8string& commands, zq_utf8string& err) {
  if (!_checkSessionValid(err)) return false;
  if (!m_secCmdsLoaded) _initExSecCmd(err);
  // The result is "w", 51 Quenmar letters, "|a", 75 Korvel letters, "|i", 9 HVR letters, then
  // "|u".
  commands = "w" + m_orvikSecCmds + "|a" + m_krSecCmds + "|i" + m_hvrSecCmds + "|u";
  return true;
}

// The range decides the string: 2316 and up is HVR, 268 up to 2315 is Korvel, and 0 up to 267 is
// the Quenmar string. A position past the string's end is ignored; for example, 400 gives Korvel
// position 132, and nothing changes. This does not load the letters, so if the first lookup's
// fetch comes afterwards, it overwrites the change.
void NXSession::resetSecCmd(int32_t command, bool enabled) {
  zq_utf8string* commands;
  uint32_t position;
  if (command >= kFirstHvrCommand) {
    commands = &m_hvrSecCmds;
    position = PositionOf(command, kFirstHvrCommand);
  } else if (command >= kFirstKorvelCommand) {
    commands = &m_krSecCmds;
    position = PositionOf(command, kFirstKorvelCommand);
  } else if (command >= 0) {
    commands = &m_orvikSecCmds;
    position = static_cast<uint32_t>(command);
  } else {
    return;
  }
  if (position < commands->length()) (*commands)[position] = enabled ? kEnabled : kDisabled;
}

// A position at or past the end, including the huge positions of negative or too-small commands,
// is never enabled.
bool NXSession::_checkSecurityCmd(const zq_utf8string& commands, uint32_t position) {
  return position < commands.length() && commands[position] == kEnabled;
}

// This maps a command to the id within its family. Up to 267 the command stays as it is (11 gives
// 11). From 268 to 2315, 267 is subtracted (319 gives 52). From 2316 on, 2315 is subtracted (2316
// gives 1).
int32_t NXSession::_getRightIdInCMS(int32_t command) {
  if (command <= 267) return command;
  if (command <= 2315) return command - 267;
  return command - 2315;
}

// ---- The fetch ------------------------------------------------------------------

void NXSession::_initExSecCmd(zq_utf8string& err) {
  // The result is not looked at; only the letters written so far matter.
  _batchFetchRights(err);
  // A failed fetch is not repeated: its letters stay for the session's life.
  m_secCmdsLoaded = true;
}

bool NXSession::_batchFetchRights(zq_utf8string& err) {
  // These presets are written before any step can fail: every letter is 'D' except the
  // system-setup letter, which is 'E' (closed). A fetch that stops early leaves exactly these
  // presets.
  m_krSecCmds = zq_utf8string(kKorvelCount, kDisabled);
  m_krSecCmds[kSystemSetupPosition] = kEnabled;
  m_orvikSecCmds = zq_utf8string(kQuenmarCount, kDisabled);
  m_hvrSecCmds = zq_utf8string(kHvrCount, kDisabled);
  // The supervisor flag is read before the batch, so its answer decides the 'S' letter and, in the
  // TESSARAN_LINE32 build, the all-'E' branch.
  const bool supervisor = _isSupervisorSession(err);

  CComPtr<ISRightsAdmin> rights;
  if (FAILED(m_session->get_RightsAdmin(&rights)) || rights == nullptr) {
    return HandleError("get rights admin failed in _batchFetchRights", err);
  }
  CComPtr<ISCacheControllerAdmin> cache;
  if (FAILED(m_session->get_CacheControllerAdmin(&cache)) || cache == nullptr) {
    return HandleError("get sec cache admin failed in _batchFetchRights", err);
  }
  CComPtr<ISBatch> batch;
  if (FAILED(cache->get_Batch(&batch)) || batch == nullptr) {
    return HandleError("get ISBatch failed in _batchFetchRights", err);
  }
  // All three families register their rights between Begin and Commit, so a single commit fetches
  // them before any right is queried.
  LONG batchId = 0;
  if (FAILED(batch->Begin(&batchId))) return HandleError("get batch failed in _batchFetchRights", err);
  CComPtr<ISRightsBatch> rightsBatch;
  if (FAILED(cache.QueryInterface(&rightsBatch)) || rightsBatch == nullptr) {
    batch->Rollback(batchId);
    return HandleError("roll back batch failed in _batchFetchRights", err);
  }
  rightsBatch->Prepare();

  CComBSTR korvelObject, korvelUser, korvelProgId;
  CComBSTR quenmarObject, quenmarUser, quenmarProgId;
  CComBSTR tamsorObject, tamsorUser, tamsorProgId;
  // A family whose object could not be read keeps kind 0, and its right numbers then carry 0 in
  // the high half.
  int32_t korvelKind = 0, quenmarKind = 0, tamsorKind = 0;
  // A family whose registration failed is still read with what was filled.
  _cacheKorvelRights(cache, korvelObject, korvelUser, korvelProgId, korvelKind, err);
  _cacheQuenmarRights(cache, quenmarObject, quenmarUser, quenmarProgId, quenmarKind, err);
  _cacheTamsorRights(cache, tamsorObject, tamsorUser, tamsorProgId, tamsorKind, err);
  if (FAILED(batch->Commit(batchId))) return HandleError("get right batch failed in _batchFetchRights", err);

  // Korvel is queried even when its texts are empty, whereas Quenmar is queried only when all
  // three of its texts were filled.
  const bool quenmarKnown = Present(quenmarObject) && Present(quenmarUser) && Present(quenmarProgId);
#ifdef TESSARAN_LINE32
  // A supervisor gets 'E' everywhere, including the Quenmar 'O' positions and the inverted Korvel
  // system-setup letter. HasAccessToSystemSetup still grants that supervisor access because it
  // tests isSupervisorSession first.
  if (supervisor) {
    m_krSecCmds = zq_utf8string(kKorvelCount, kEnabled);
    m_orvikSecCmds = zq_utf8string(kQuenmarCount, kEnabled);
  } else {
    _getKorvelSecurityCommands(rights, korvelObject, korvelUser, korvelProgId, korvelKind, err);
    if (quenmarKnown) {
      _getQuenmarSecurityCommands(rights, quenmarObject, quenmarUser, quenmarProgId, quenmarKind, false, err);
    }
  }
  _getTamsorCommands(rights, tamsorObject, tamsorUser, tamsorProgId, tamsorKind, err);
#else
  (void)tamsorKind;
  // In this build the HVR letters keep their 'D' presets, so only the supervisor path in
  // isHVRSecCmdEnabled grants them.
  _getKorvelSecurityCommands(rights, korvelObject, korvelUser, korvelProgId, korvelKind, err);
  if (quenmarKnown) {
    _getQuenmarSecurityCommands(rights, quenmarObject, quenmarUser, quenmarProgId, quenmarKind, supervisor, err);
  }
#endif
  return true;
}

// ---- Registering rights -------------------------------------------------------------

bool NXSession::_cacheKorvelRights(ISCacheControllerAdmin* cache, CComBSTR& objectText, CComBSTR& userText,
                                   CComBSTR& progId, int32_t& kind, zq_utf8string& err) {
  return _cacheApplicationRights(cache, ApplicationObjectKorvel, objectText, userText, progId, kind, err);
}

bool NXSession::_cacheQuenmarRights(ISCacheControllerAdmin* cache, CComBSTR& objectText, CComBSTR& userText,
                                    CComBSTR& progId, int32_t& kind, zq_utf8string& err) {
  return _cacheApplicationRights(cache, ApplicationObjectQuenmar, objectText, userText, progId, kind, err);
}

bool NXSession::_cacheTamsorRights(ISCacheControllerAdmin* cache, CComBSTR& objectText, CComBSTR& userText,
                                   CComBSTR& progId, int32_t& kind, zq_utf8string& err) {
  return _cacheApplicationRights(cache, ApplicationObjectTamsor, objectText, userText, progId, kind, err);
}

bool NXSession::_cacheApplicationRights(ISCacheControllerAdmin* cache, ApplicationObjectType type,
                                        CComBSTR& objectText, CComBSTR& userText, CComBSTR& progId, int32_t& kind,
                                        zq_utf8string& err) {
  // A failed read of the object, its id, progId or type returns false before anything is
  // registered. If only the type read fails, the texts are already filled but kind is left
  // unchanged.
  const FamilyTexts& texts = TextsOf(type);
  CComPtr<ISInfoObject> object;
  if (!_getApplicationLevelObject(&object, type, err)) return false;
  LONG id = 0;
  if (FAILED(object->get_ID(&id))) return HandleError(texts.readId, err);
  if (FAILED(object->get_ProgID(&progId))) return HandleError(texts.readProgId, err);
  // Example: object id 4021 gives the text "#4021", and the user text is built the same way from
  // GetUserId().
  objectText = ("#" + std::to_string(id)).c_str();
  userText = ("#" + std::to_string(GetUserId())).c_str();
  LONG type32 = 0;
  if (FAILED(object->get_Type(&type32))) return HandleError(texts.readType, err);
  kind = type32;
  // The plain rights are named by their id alone.
  if (FAILED(cache->CacheRight(kGateRight, userText, objectText, progId))) HandleError(texts.cacheGateRight, err);
  // Failures of these two registrations are reported into err but do not stop the family's
  // per-command registrations.
  if (FAILED(cache->CacheRight(kPlainRight, userText, objectText, progId))) HandleError(texts.cachePlainRight, err);
  // Example: Korvel command 319 is registered as RightNumber(kind, 52).
  for (int32_t command : FamilyCommands(type)) _cacheRight(cache, command, kind, userText, objectText, progId, err);
  return true;
}

bool NXSession::_cacheRight(ISCacheControllerAdmin* cache, int32_t command, int32_t kind, OLECHAR* user,
                            OLECHAR* object, OLECHAR* progId, zq_utf8string& err) {
  if (FAILED(cache->CacheRight(RightNumber(kind, _getRightIdInCMS(command)), user, object, progId))) {
    return HandleError("cache bool failed in _cacheRight", err);
  }
  return true;
}

// ---- Reading rights -----------------------------------------------------------------

void NXSession::_checkRight(ISRightsAdmin* rights, zq_utf8string& commands, int32_t kind, int32_t position,
                            int32_t command, OLECHAR* user, OLECHAR* object, OLECHAR* progId, zq_utf8string& err) {
  // The answer is preset to unknown; only an answer of kAnswerGranted writes a letter.
  LONG answer = kAnswerUnknown;
  const HRESULT hr =
      rights->QueryRight(RightNumber(kind, _getRightIdInCMS(command)), user, object, progId, kRightQueryMode, &answer);
  if (FAILED(hr)) {
    HandleError("query right failed in _checkRight", err);
    return;  // a failed query never grants, whatever it left in the answer
  }
  // A grant only ever writes 'E'. A refusal leaves whatever letter the caller preset, which is 'D'
  // after the fetch's presets.
  if (answer == kAnswerGranted && static_cast<std::size_t>(position) < commands.length()) {
    commands[static_cast<std::size_t>(position)] = kEnabled;
  }
}

bool NXSession::_getKorvelSecurityCommands(ISRightsAdmin* rights, OLECHAR* objectText, OLECHAR* userText,
                                           OLECHAR* progId, int32_t kind, zq_utf8string& err) {
  LONG answer = kAnswerUnknown;
  if (FAILED(rights->QueryRight(kGateRight, userText, objectText, progId, kRightQueryMode, &answer))) {
    return HandleError("get cache bool failed in _getKorvelSecurityCommands", err);
  }
  // When the gate answers unknown or stop, the Korvel letters keep their presets: all 'D', with
  // the system-setup letter 'E' (closed).
  if (answer == kAnswerUnknown || answer == kAnswerStop) return true;
  for (std::size_t p = 0; p < kKorvelCount; ++p) {
    const int32_t command = kFirstKorvelCommand + static_cast<int32_t>(p);
    switch (kKorvelLayout[p]) {
      case 'R':
        _checkRight(rights, m_krSecCmds, kind, static_cast<int32_t>(p), command, userText, objectText, progId, err);
        break;
      case 'X': {
        // The grant is read into a one-letter scratch string and written inverted: a granted right
        // becomes 'D' (open), while a refused right or a failed query becomes 'E' (closed).
        zq_utf8string granted(1, kDisabled);
        _checkRight(rights, granted, kind, 0, command, userText, objectText, progId, err);
        m_krSecCmds[p] = granted[0] == kEnabled ? kDisabled : kEnabled;
        break;
      }
      default:
        // 'D' positions are written 'D' again, so a grant can never reach them here.
        m_krSecCmds[p] = kDisabled;
        break;
    }
  }
  return true;
}

bool NXSession::_getQuenmarSecurityCommands(ISRightsAdmin* rights, OLECHAR* objectText, OLECHAR* userText,
                                            OLECHAR* progId, int32_t kind, bool supervisor, zq_utf8string& err) {
  LONG answer = kAnswerUnknown;
  if (FAILED(rights->QueryRight(kGateRight, userText, objectText, progId, kRightQueryMode, &answer))) {
    return HandleError("get cache bool failed in _getQuenmarSecurityCommands", err);
  }
  // Only an unknown gate answer stops here, in which case every letter stays 'D', including the
  // supervisor position 13 and the 'O' positions.
  if (answer == kAnswerUnknown) return true;
  for (std::size_t p = 0; p < kQuenmarCount; ++p) {
    switch (kQuenmarLayout[p]) {
      case 'R':
        _checkRight(rights, m_orvikSecCmds, kind, static_cast<int32_t>(p), static_cast<int32_t>(p), userText,
                    objectText, progId, err);
        break;
      case 'S':
        // The caller's flag is used here; the TESSARAN_LINE32 build passes false because its
        // supervisors already got all 'E'.
        m_orvikSecCmds[p] = supervisor ? kEnabled : kDisabled;
        break;
      case 'O':
        // 'O' is written only when the gate was answered, and lookups read it as not enabled.
        m_orvikSecCmds[p] = kNotARight;
        break;
      default:
        m_orvikSecCmds[p] = kDisabled;
        break;
    }
  }
  return true;
}

bool NXSession::_getTamsorCommands(ISRightsAdmin* rights, OLECHAR* objectText, OLECHAR* userText, OLECHAR* progId,
                                   int32_t kind, zq_utf8string& err) {
  LONG answer = kAnswerUnknown;
  // The gate's own result is not looked at: only its answer counts.
  rights->QueryRight(kGateRight, userText, objectText, progId, kRightQueryMode, &answer);
  // If the query leaves the preset answer untouched, the reading ends here and all nine letters
  // stay 'D'.
  if (answer == kAnswerUnknown) return true;
  for (std::size_t p = 0; p < kHvrCount; ++p) {
    // Position p is command 2316 + p, whose id in the family is p + 1.
    _checkRight(rights, m_hvrSecCmds, kind, static_cast<int32_t>(p), kFirstHvrCommand + static_cast<int32_t>(p),
                userText, objectText, progId, err);
  }
  return true;
}
