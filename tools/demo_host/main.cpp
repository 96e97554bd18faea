// The demo host: a short example of how an application server uses the library.
// It grows with the library; today it shows the text conversions the library
// applies at the SDK boundary and the read/write lock objects it hands out.
#include <cstdio>

#include "session/text_conversion.h"
#include "tessaran/itrwlock.h"

int main() {
  std::printf("tessaran demo host\n");

  // Text from the host is UTF-8; the SDK speaks BSTRs.
  const zq_utf8string title("Ventes r\xc3\xa9gionales \xe2\x80\x94 2026");
  BSTR forSdk = Utf8ToBstr(title);
  std::printf("UTF-8 title (%zu bytes) -> BSTR of %u characters -> back: %s\n", title.length(),
              static_cast<unsigned>(SysStringLen(forSdk)), WideToUtf8(forSdk).c_str());
  SysFreeString(forSdk);

  // A session's state holder carries a read/write lock; the host gets views.
  ITRWLock stateLock;
  {
    ScopedSyncLock reading(stateLock.getReadLock());
    std::printf("state lock: read view held, write try-lock -> %s\n",
                stateLock.getWriteLock()->tryLock() == 0 ? "taken" : "refused");
  }
  std::printf("state lock: released, write try-lock -> %s\n",
              stateLock.getWriteLock()->tryLock() == 0 ? "taken" : "refused");
  stateLock.getWriteLock()->unlock();
  return 0;
}
