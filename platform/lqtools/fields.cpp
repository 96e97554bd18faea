/*
 * Reads tab-separated fields: each reader scans to the next tab, line feed or NUL and returns that
 * stop, so calls chain along a line.
 */
#include "lqtools/fields.h"

namespace {

const unsigned char kEmptyText[] = "";

bool endsField(unsigned char c) {
  return c == '\0' || c == '\n' || c == static_cast<unsigned char>(kFieldSeparator);
}

const unsigned char* fieldEnd(const unsigned char* text) {
  while (!endsField(*text)) ++text;
  return text;
}

}  // namespace

const unsigned char* ExtractString(const unsigned char* text, zq_utf8string& field) {
  // A null text is pointed at a static empty string, so the scan stops at once and the result is
  // never null.
  if (text == nullptr) text = kEmptyText;
  const unsigned char* end = fieldEnd(text);
  field.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(end - text));
  return end;
}

const unsigned char* ExtractChar(const unsigned char* text, char& c) {
  if (text == nullptr) text = kEmptyText;
  c = endsField(*text) ? '\0' : static_cast<char>(*text);
  return fieldEnd(text);
}
