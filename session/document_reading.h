// What the document listing and the inbox lookup share: running a query on
// the info store, taking an item of its result, and the file extension that
// the plug-in of an object's kind declares.
#ifndef TESSARAN_SESSION_DOCUMENT_READING_H
#define TESSARAN_SESSION_DOCUMENT_READING_H

#include <string>

#include "com/com.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"

namespace document_reading {

// result := what the store answers to `query`; false when it refuses the
// query or answers nothing at all.
inline bool RunQuery(ISInfoStore* store, const std::string& query, CComPtr<ISInfoObjects>& result) {
  return SUCCEEDED(store->Query(CComBSTR(query.c_str()), &result)) && result != nullptr;
}

// item := item `index` (from 1) of a result; false when it cannot be had.
inline bool ItemAt(ISInfoObjects* objects, LONG index, CComPtr<ISInfoObject>& item) {
  return SUCCEEDED(objects->get_Item(CComVariant(index), &item)) && item != nullptr;
}

// The context texts a caller reports each step of ReadPluginExtension with.
struct PluginExtensionSteps {
  const char* extensions;  // the plug-in interface or its extension list
  const char* count;       // the number of declared extensions
  const char* item;        // the first declared extension
};

// ext := the first file extension that the plug-in of the object's kind
// declares, without everything up to its first "." ("*.xls" gives "xls").
// When the plug-in declares none, `declared` is false and ext is left as it
// was. An object that does not offer the plug-in interface fails like one
// whose extension list cannot be read. False after a failed step, reported
// through NXSession::HandleError with that step's text.
bool ReadPluginExtension(ISInfoObject* object, const PluginExtensionSteps& steps, bool& declared,
                         zq_utf8string& ext, zq_utf8string& err);

}  // namespace document_reading

#endif  // TESSARAN_SESSION_DOCUMENT_READING_H
