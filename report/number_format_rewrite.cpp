#include "report/number_format_rewrite.h"

#include <cstddef>
#include <string>

namespace report_request {
namespace {

constexpr const char kContentStart[] = "<CONTENT";
constexpr const char kContentEnd[] = "</CONTENT>";
constexpr std::size_t kContentEndLength = sizeof(kContentEnd) - 1;
constexpr const char kFormatAttribute[] = "FORMATNUMBER=\"";
constexpr std::size_t kFormatAttributeLength = sizeof(kFormatAttribute) - 1;
// A cell formula is "f301$a" followed by the alias id.
constexpr std::size_t kFormulaPrefixLength = 6;

// True when the element's formula names a measure of the dictionary.
bool namesMeasure(const std::string& element, const DocViewparser& dictionary) {
  // The element's text lies between its first '>' and the next '<'; both lie
  // inside the element, whose last bytes are "</CONTENT>".
  const std::size_t textStart = element.find('>');
  if (textStart == std::string::npos) return false;
  const std::size_t textEnd = element.find('<', textStart + 1);
  if (textEnd == std::string::npos) return false;
  const std::size_t textLength = textEnd - textStart - 1;
  if (textLength <= kFormulaPrefixLength) return false;
  const zq_utf8string aliasId(
      element.substr(textStart + 1 + kFormulaPrefixLength, textLength - kFormulaPrefixLength));
  const auto alias = dictionary.aliases.find(aliasId);
  if (alias == dictionary.aliases.end()) return false;
  const auto object = dictionary.dictionary.find(alias->second);
  return object != dictionary.dictionary.end() && object->second->kind == sDictObject::kMeasure;
}

// Appends the element with its number format set; unchanged when it cannot
// be placed (a FORMATNUMBER value without its closing quote).
void appendWithNumberFormat(const std::string& element, std::string& out) {
  const std::string attribute = std::string(" FORMATNUMBER=\"") + kViewNumberFormat + "\"";
  const std::size_t existing = element.find(kFormatAttribute);
  if (existing != std::string::npos) {
    const std::size_t closingQuote = element.find('"', existing + kFormatAttributeLength);
    if (closingQuote == std::string::npos) {
      out += element;
      return;
    }
    out.append(element, 0, existing);
    out += attribute;
    out.append(element, closingQuote + 1, std::string::npos);
    return;
  }
  const std::size_t tagEnd = element.find('>');  // present: the element ends with "</CONTENT>"
  out.append(element, 0, tagEnd);
  out += attribute;
  out.append(element, tagEnd, std::string::npos);
}

}  // namespace

zq_utf8string RewriteNumberFormats(const zq_utf8string& documentBlock, const DocViewparser& dictionary) {
  const std::string& block = documentBlock.str();
  std::string out;
  out.reserve(block.size() + block.size() / 8);
  std::size_t copied = 0;
  for (std::size_t start = block.find(kContentStart); start != std::string::npos;
       start = block.find(kContentStart, copied)) {
    out.append(block, copied, start - copied);
    const std::size_t endTag = block.find(kContentEnd, start + 1);
    if (endTag == std::string::npos) {
      copied = start;  // no element to rewrite: the rest goes out as it is
      break;
    }
    const std::size_t elementEnd = endTag + kContentEndLength;
    const std::string element = block.substr(start, elementEnd - start);
    if (namesMeasure(element, dictionary)) {
      appendWithNumberFormat(element, out);
    } else {
      out += element;
    }
    copied = elementEnd;
  }
  out.append(block, copied, std::string::npos);
  return zq_utf8string(std::move(out));
}

}  // namespace report_request
