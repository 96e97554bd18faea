// The SDK's rights services. Conventions: see session_interfaces.h.
#ifndef SDK_COM_RIGHTS_INTERFACES_H
#define SDK_COM_RIGHTS_INTERFACES_H

#include "com/com.h"

// Rights are asked for with three texts: the principal ("#" and the user's
// id), the object ("#" and its id) and the object's kind identifier. A right
// number with bit 0x20000000 set asks for the right as granted to the
// object's owner.
class ISRightsAdmin : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{58E393CB-BB73-42AD-BECC-746B09DFDD50}");
  // Writes the answer (1 granted; other numbers are refusals) when the
  // repository decides the right; otherwise leaves *answer as the caller
  // preset it. `mode` is passed through unread.
  virtual HRESULT QueryRight(LONG right, BSTR principal, BSTR object, BSTR kind, LONG mode, LONG* answer) = 0;

 protected:
  ~ISRightsAdmin() = default;
};

class ISBatch : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{DFEF36C8-9052-4555-8BFB-6203649DA232}");
  virtual HRESULT Begin(LONG* cookie) = 0;
  virtual HRESULT Commit(LONG cookie) = 0;
  virtual HRESULT Rollback(LONG cookie) = 0;

 protected:
  ~ISBatch() = default;
};

// Answered by the security-cache service through QueryInterface.
class ISRightsBatch : public IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{87DA48D1-C79B-11D2-B329-00A0C9B04E87}");
  virtual HRESULT Prepare() = 0;

 protected:
  ~ISRightsBatch() = default;
};

// The security-cache service: rights registered in a batch are fetched
// together when the batch is committed.
class ISCacheControllerAdmin : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{4C26B1CD-EB97-485F-B0D5-CAD8541D9855}");
  virtual HRESULT get_Batch(ISBatch** batch) = 0;
  virtual HRESULT CacheRight(LONG right, BSTR principal, BSTR object, BSTR kind) = 0;

 protected:
  ~ISCacheControllerAdmin() = default;
};

#endif  // SDK_COM_RIGHTS_INTERFACES_H
