/*
 * Implements the rights services over the session's repository, each method running its work
 * inside RunCall under an operation name and a short call text. Right questions are answered by
 * the repository. Cache registration, Prepare and batch begin, commit and rollback only add
 * activity entries. Every BatchObject handed out by one CacheControllerAdminObject shares that
 * controller's OpenBatches, so cookies are unique per controller, and a batch begun through one
 * batch object can be finished through another.
 */
#include "sdk/com/rights_objects.h"

#include "sdk/com/com_support.h"

namespace sdk {

HRESULT RightsAdminObject::QueryRight(LONG right, BSTR principal, BSTR object, BSTR kind, LONG /*mode*/,
                                      LONG* answer) {
  Repository& repo = *session_->repository;
  return RunCall(repo, "ISRightsAdmin::QueryRight", std::to_string(right) + " " + CallText(object), [&]() {
    RequireOut(answer);
    (void)kind;
    const std::int32_t user = ParsePrincipalText(ToUtf8(principal));
    const std::int32_t target = ParsePrincipalText(ToUtf8(object));
    // An unknown object is a NotFound error, raised before any right is resolved, whatever the
    // caller preset in *answer.
    if (!repo.find(target)) {
      throw RepositoryError(ErrorKind::NotFound,
                            "The object with ID " + std::to_string(target) + " does not exist.");
    }
    if (auto decided = repo.resolveRight(right, user, target)) *answer = *decided;
    return S_OK;
  });
}

HRESULT CacheControllerAdminObject::get_Batch(ISBatch** batch) {
  return RunCall(*session_->repository, "ISCacheControllerAdmin::get_Batch", "",
                 [&]() { return HandOutNew<BatchObject>(batch, session_, batches_); });
}

HRESULT CacheControllerAdminObject::CacheRight(LONG right, BSTR principal, BSTR object, BSTR kind) {
  Repository& repo = *session_->repository;
  return RunCall(repo, "ISCacheControllerAdmin::CacheRight", std::to_string(right) + " " + CallText(object),
                 [&]() {
                   repo.activity().recordBatch("register " + std::to_string(right) + " " + ToUtf8(principal) +
                                               " " + ToUtf8(object) + " " + ToUtf8(kind));
                   return S_OK;
                 });
}

HRESULT CacheControllerAdminObject::Prepare() {
  Repository& repo = *session_->repository;
  return RunCall(repo, "ISRightsBatch::Prepare", "", [&]() {
    repo.activity().recordBatch("prepare");
    return S_OK;
  });
}

HRESULT BatchObject::Begin(LONG* cookie) {
  Repository& repo = *session_->repository;
  return RunCall(repo, "ISBatch::Begin", "", [&]() {
    RequireOut(cookie);
    {
      // The increment and the insert sit under one lock, so concurrent Begin calls get distinct
      // cookies: the first Begin on a controller gets 1, the next 2.
      std::lock_guard<std::mutex> lock(batches_->mutex);
      *cookie = batches_->next++;
      batches_->cookies.insert(*cookie);
    }
    repo.activity().recordBatch("begin " + std::to_string(*cookie));
    return S_OK;
  });
}

HRESULT BatchObject::finish(const char* operation, const char* event, LONG cookie) {
  Repository& repo = *session_->repository;
  return RunCall(repo, operation, std::to_string(cookie), [&]() {
    {
      std::lock_guard<std::mutex> lock(batches_->mutex);
      // erase returns 0 for a cookie never begun or already finished, so a second Commit or
      // Rollback of the same cookie fails with InvalidArgument. The activity entry is written only
      // after the cookie was removed.
      if (batches_->cookies.erase(cookie) == 0) {
        throw RepositoryError(ErrorKind::InvalidArgument,
                              "No batch is open with cookie " + std::to_string(cookie) + ".");
      }
    }
    repo.activity().recordBatch(std::string(event) + " " + std::to_string(cookie));
    return S_OK;
  });
}

HRESULT BatchObject::Commit(LONG cookie) { return finish("ISBatch::Commit", "commit", cookie); }
HRESULT BatchObject::Rollback(LONG cookie) { return finish("ISBatch::Rollback", "rollback", cookie); }

}  // namespace sdk
