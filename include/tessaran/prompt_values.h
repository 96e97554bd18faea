// Prompt answers: UnvPromptValues (universe prompts by name, with a small XML
// form) and OVPromptsInfo (report prompts by id).
#ifndef TESSARAN_PROMPT_VALUES_H
#define TESSARAN_PROMPT_VALUES_H

#include "tessaran/export.h"
#include <map>

#include "talvoc/zq_utf8string.h"
#include "tessaran/repository_records.h"

// XML form: <UNV_PROMP_LIST><UNV_PROMPT NAME="..." VALUE="..."/>...</UNV_PROMP_LIST>
class TESSARAN_API UnvPromptValues : public std::map<zq_utf8string, zq_utf8string, StrLess> {
 public:
  // Replaces `xml` with the entries in key order.
  void ToXML(zq_utf8string& xml) const;
  // Adds every UNV_PROMPT element found anywhere in `xml`, in document order;
  // a name already held keeps its value. Text without prompts, or text that
  // does not parse, leaves the map as it was.
  void FromXML(const zq_utf8string& xml);

 private:
  static const zq_utf8string tagPROMPT_LIST;
  static const zq_utf8string tagPROMPT;
  static const zq_utf8string propNAME;
  static const zq_utf8string propVALUE;
};

class TESSARAN_API OVPromptsInfo : public std::map<zq_utf8string, zq_utf8string> {
 public:
  // The tab form is not used by this library: an empty text, and no change.
  zq_utf8string ToTabString() { return zq_utf8string(); }
  void FromTabString(const unsigned char* /*text*/) {}
};

#endif  // TESSARAN_PROMPT_VALUES_H
