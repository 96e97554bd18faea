// The demo host: a short example of how an application server uses the
// library, over the embedded simulated platform (the sample repository).
//
// It follows the host's calling order: the CMS name and the supervisor
// session first, then the session-cache thread, then per-request sessions
// (a password logon, cached token logons), and at the end the shutdown that
// stops the cache thread and releases the supervisor and the session manager.
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sdk/sdk.h"
#include "tessaran/nxsession.h"

namespace {

// The sample repository holds no password; this host makes one per run.
std::string RandomSecret() {
  unsigned char bytes[12];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    std::fprintf(stderr, "no random bytes for the demo's passwords\n");
    std::exit(1);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

void PrintIdentity(const char* heading, NXSession& session) {
  std::printf("%s: valid=%s user=%s id=%d locale=%s GMT%+.1f\n", heading, session.IsValid() ? "yes" : "no",
              reinterpret_cast<const char*>(session.GetUserNameW()), session.GetUserId(), session.GetLocale(),
              session.GetGMTOffset());
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // keep our lines in order with the log's
  std::printf("tessaran demo host\n\n");

  // The embedded platform: the sample repository, with passwords of this run.
  const std::string alicePassword = RandomSecret();
  sdk::RepositoryPtr repository = sdk::LoadRepositoryFile(
      TESSARAN_SAMPLE_REPOSITORY, [&](const std::string& user) -> std::optional<std::string> {
        if (user == "alice") return alicePassword;
        return std::nullopt;
      });
  const std::string supervisorKey = RandomSecret();
  repository->directory().registerToken("demo-cms@" + supervisorKey, sdk::ids::kAdministratorUser);
  sdk::InstallRepository(repository);

  // 1. Start-up: the CMS name, then the supervisor session.
  NXSession::SetCMSName(QUASTEL_NS::SWCharString(u"demo-cms"));
  QUASTEL_NS::SWCharString key;
  key.fromUTF8(supervisorKey.c_str());
  std::printf("supervisor session: %s\n", NXSession::CreateSupervisorSession(key) ? "created" : "FAILED");
  NXSession::CreateSessionCachingThread();

  // 2. A request with a user name and password.
  zq_utf8string user("alice"), password(alicePassword), cms("demo-cms"), auth("secEnterprise");
  NXSession alice(user, password, cms, auth);
  PrintIdentity("password logon", alice);

  zq_utf8string err;
  std::vector<UserI> users;
  if (alice.GetAllUserList(users, err)) {
    std::printf("users visible to alice:");
    for (const UserI& u : users) std::printf(" %s(#%d)", u.name.c_str(), u.id);
    std::printf("\n");
  }
  std::printf("alice is an administrator: %s\n", alice.isSupervisorSession() ? "yes" : "no");

  // 3. Requests that carry alice's logon token: the first logs on, the
  //    second is answered from the session cache without a logon.
  const std::string token = alice.GetToken();
  const auto logonsBefore = repository->activity().tokenLogons();
  {
    NXSession first(token.c_str(), true);
    NXSession second(token.c_str(), true);
    PrintIdentity("cached token logon", second);
  }
  std::printf("token logons sent to the platform for two cached requests: %lld\n",
              static_cast<long long>(repository->activity().tokenLogons() - logonsBefore));

  // 4. Shutdown: stops the cache thread, releases the supervisor session,
  //    the application objects and the session manager.
  NXSession::EndSessionCachingThread();
  sdk::InstallRepository(nullptr);
  std::printf("\nshut down\n");
  return 0;
}
