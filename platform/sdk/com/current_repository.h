// The repository the process's session manager logs on to.
//
// A host (the demo host loads the sample repository) or a test installs one;
// logons made afterwards use it, sessions already open keep theirs. Without
// an installed repository the session manager uses an empty one made on
// first use. Thread-safe.
#ifndef SDK_COM_CURRENT_REPOSITORY_H
#define SDK_COM_CURRENT_REPOSITORY_H

#include "sdk/repository/repository.h"

namespace sdk {

void InstallRepository(RepositoryPtr repository);
RepositoryPtr CurrentRepository();

}  // namespace sdk

#endif  // SDK_COM_CURRENT_REPOSITORY_H
