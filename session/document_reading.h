// What the document listing and the inbox lookup share: the file extension
// that the plug-in of an object's kind declares.
#ifndef TESSARAN_SESSION_DOCUMENT_READING_H
#define TESSARAN_SESSION_DOCUMENT_READING_H

#include "com/com.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"

namespace document_reading {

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
