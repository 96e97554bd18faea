/*
 * Moves texts into and out of the octet sequences of report-server calls: Octets copies a text's
 * bytes into a sequence of the same length, AnswerToText copies an answer's bytes back, and
 * AttributeValue and DocTokenElement read attribute values from an answer text with the tool
 * library's ReadParam and GetAttributeString.
 */
#include "report/vsk_call.h"

#include <cstring>

#include "lqtools/xml_text.h"

namespace report_call {

ASFTypes_UTF8String Octets(const zq_utf8string& text) {
  const CORBA_ULong length = static_cast<CORBA_ULong>(text.length());
  ASFTypes_UTF8String octets(length);
  octets.length(length);
  // The length is set after construction so the sequence holds exactly `length` bytes before
  // memcpy fills them.
  if (length != 0) std::memcpy(octets.data(), text.data(), length);
  return octets;
}

const ASFTypes_UTF8String& NoSessionKey() {
  static const ASFTypes_UTF8String empty;
  return empty;
}

void AnswerToText(const ASFTypes_UTF8String* answer, zq_utf8string& text) {
  if (answer == nullptr || answer->length() == 0) return;
  text.assign(reinterpret_cast<const char*>(answer->data()), answer->length());
}

zq_utf8string AttributeValue(const char* name, const zq_utf8string& answer) {
  zq_utf8string value;
  ReadParam(name, answer, value);
  return value;
}

zq_utf8string DocTokenElement(const zq_utf8string& answer) {
  // A missing element gives a position past the end, where no attribute is found.
  return GetAttributeString("VALUE", answer, answer.find("<DOCTOKEN "));
}

}  // namespace report_call
