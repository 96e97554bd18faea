// Makes what the simulated report server saves real in the simulated
// platform's repository of this process: a document saved to a corporate
// domain becomes a report-server document object in the top-level corporate
// folder of that name, one saved as personal goes to its owner's favorites
// folder, and one sent goes to each recipient's inbox. The owner is the user
// whose logon token the save came with. So the repository listings show the
// document, and a read of its id opens it again on the server.
//
//   report_sim::StoreSavesIn(local_server->simulator(), sdk::CurrentRepository());
#ifndef REPORT_SIM_REPOSITORY_BRIDGE_H
#define REPORT_SIM_REPOSITORY_BRIDGE_H

#include "report_sim/server.h"
#include "sdk/repository/repository.h"

namespace report_sim {

// The repository hook that stores into `repository` (see above). A save into
// a domain or for a user the repository does not have fails the save.
RepositoryHook RepositoryStore(sdk::RepositoryPtr repository);

// Installs RepositoryStore(repository) on `server`.
void StoreSavesIn(Server& server, sdk::RepositoryPtr repository);

}  // namespace report_sim

#endif  // REPORT_SIM_REPOSITORY_BRIDGE_H
