// The COM object behind ISInfoObjects: a view of one collection of working
// objects.
#ifndef SDK_COM_INFO_OBJECTS_H
#define SDK_COM_INFO_OBJECTS_H

#include "com/com.h"
#include "sdk/com/session_context.h"
#include "sdk/com/store_interfaces.h"

namespace sdk {

class InfoObjectsObject : public com::ComObject<ISInfoObjects> {
 public:
  InfoObjectsObject(SessionPtr session, CollectionPtr collection)
      : session_(std::move(session)), collection_(std::move(collection)) {}

  // The collection behind an ISInfoObjects of this SDK, or null.
  static CollectionPtr CollectionOf(ISInfoObjects* objects);

  HRESULT get_Count(LONG* count) override;
  HRESULT get_Item(VARIANT index, ISInfoObject** object) override;
  HRESULT Add(ISPluginInfo* plugin, ISInfoObject** object) override;
  HRESULT Copy(ISInfoObject* source, LONG copyMode, ISInfoObject** copy) override;
  HRESULT Remove(VARIANT indexOrObject) override;
  HRESULT Delete(VARIANT indexOrObject) override;

 private:
  HRESULT take(const char* operation, const VARIANT& indexOrObject);
  template <class Body>
  HRESULT call(const char* operation, const std::string& text, Body&& body);

  SessionPtr session_;
  CollectionPtr collection_;
};

}  // namespace sdk

#endif  // SDK_COM_INFO_OBJECTS_H
