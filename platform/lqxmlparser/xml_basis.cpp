#include "lqxmlparser/xml_basis.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

// expat calls these through C frames, which carry no unwind information: an
// exception must never leave them. Each one catches everything the handler
// throws, keeps it for parseString to rethrow, and stops the parser.
struct XMLBasis::Trampolines {
  static void onStartElement(void* userData, const XML_Char* name, const XML_Char** attributes) noexcept {
    auto* self = static_cast<XMLBasis*>(userData);
    if (self->stopped_) return;
    try {
      self->startElement(name, attributes);
    } catch (...) {
      self->recordHandlerException(std::current_exception());
    }
  }
  static void onEndElement(void* userData, const XML_Char* name) noexcept {
    auto* self = static_cast<XMLBasis*>(userData);
    if (self->stopped_) return;
    try {
      self->endElement(name);
    } catch (...) {
      self->recordHandlerException(std::current_exception());
    }
  }
  static void onCharacterData(void* userData, const XML_Char* text, int len) noexcept {
    auto* self = static_cast<XMLBasis*>(userData);
    if (self->stopped_) return;
    try {
      self->characterData(text, len);
    } catch (...) {
      self->recordHandlerException(std::current_exception());
    }
  }
};

XMLBasis::XMLBasis() = default;
XMLBasis::~XMLBasis() = default;

void XMLBasis::createParser() {
  if (parsing_) return;
  parser_ = zq_xml::detail::createExpatParser();
  if (!parser_) return;
  XML_SetUserData(parser_.get(), this);
  XML_SetElementHandler(parser_.get(), &Trampolines::onStartElement, &Trampolines::onEndElement);
  XML_SetCharacterDataHandler(parser_.get(), &Trampolines::onCharacterData);
}

bool XMLBasis::parseString(const zq_utf8string& text) { return parseString(text.data(), text.length()); }

bool XMLBasis::parseString(const char* text, std::size_t length) {
  // A handler that parses again on the same object would have the parser in
  // use freed beneath it; refuse without touching the running parse.
  if (parsing_) return false;
  errorText_.clear();
  errorLine_ = 0;
  errorColumn_ = 0;
  stopped_ = false;
  handlerException_ = nullptr;
  ++parsesBegun_;
  lastPieceCounts_ = PieceCounts{};

  if (!parser_) createParser();
  if (!parser_) {
    errorText_ = "no XML parser could be created";
    return false;
  }
  if (text == nullptr) length = 0;

  bool parsed = false;
  {
    // However this block ends, the parser is spent: the next text gets a
    // fresh one, and this one's buffers go now.
    struct EndOfParse {
      XMLBasis& self;
      ~EndOfParse() {
        self.parsing_ = false;
        self.parser_.reset();
      }
    } endOfParse{*this};
    parsing_ = true;
    parsed = parseChunks(text, length);
    if (!parsed && !stopped_) recordExpatError();
  }

  if (handlerException_) {
    std::exception_ptr error = std::move(handlerException_);
    handlerException_ = nullptr;
    std::rethrow_exception(error);
  }
  return parsed && !stopped_;
}

bool XMLBasis::parseChunks(const char* text, std::size_t length) {
  // A large answer goes to expat in pieces, each a view of the caller's
  // text: handed over whole, expat would first copy all of it into a buffer
  // of its own (a second copy of the answer). A token cut at a piece's end is
  // kept by expat until a later piece completes it; expat reads it again from
  // its start with each piece, so the next piece is made as long as what
  // expat still holds (see kLargestPieceBytes). The last piece is final.
  PieceCounts& counts = lastPieceCounts_;
  uint64_t handed = 0;   // bytes of the text handed to expat so far
  uint64_t pending = 0;  // of those, the unfinished token expat keeps
  std::size_t piece = kPieceBytes;
  while (length > piece) {
    ++counts.pieces;
    counts.bytesRead += pending + piece;
    if (XML_Parse(parser_.get(), text, static_cast<int>(piece), XML_FALSE) != XML_STATUS_OK) return false;
    text += piece;
    length -= piece;
    handed += piece;
    // Outside a handler, expat's byte index is just past the last token it
    // finished: what lies beyond it is read again with the next piece. An
    // index expat cannot give counts as nothing finished.
    const XML_Index finished = XML_GetCurrentByteIndex(parser_.get());
    pending = finished >= 0 && static_cast<uint64_t>(finished) <= handed
                  ? handed - static_cast<uint64_t>(finished)
                  : handed;
    piece = static_cast<std::size_t>(
        std::min<uint64_t>(std::max<uint64_t>(kPieceBytes, pending), kLargestPieceBytes));
  }
  ++counts.pieces;
  counts.bytesRead += pending + length;
  return XML_Parse(parser_.get(), text, static_cast<int>(length), XML_TRUE) == XML_STATUS_OK;
}

void XMLBasis::recordExpatError() {
  const XML_Error code = XML_GetErrorCode(parser_.get());
  const XML_LChar* message = XML_ErrorString(code);
  errorText_ = message ? message : "XML parse error";
  errorLine_ = XML_GetCurrentLineNumber(parser_.get());
  errorColumn_ = XML_GetCurrentColumnNumber(parser_.get());
}

void XMLBasis::stopParser(const zq_utf8string& message) {
  if (!parsing_ || stopped_) return;
  errorText_ = message;
  haltParser();
}

void XMLBasis::haltParser() noexcept {
  stopped_ = true;
  errorLine_ = XML_GetCurrentLineNumber(parser_.get());
  errorColumn_ = XML_GetCurrentColumnNumber(parser_.get());
  XML_StopParser(parser_.get(), XML_FALSE);
}

void XMLBasis::recordHandlerException(std::exception_ptr error) noexcept {
  // The exception is what the caller will see, also when the handler had
  // stopped the parse before throwing.
  if (!stopped_) haltParser();
  handlerException_ = error;
  try {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      errorText_ = e.what();
    } catch (...) {
      errorText_ = "exception in an XML handler";
    }
  } catch (...) {
    // No memory for the text: the exception itself still reaches the caller.
  }
}

namespace {

// Equal C strings. Element and attribute names are short and most of those
// compared differ within a byte or two, where a call to strcmp costs more
// than the comparison itself.
bool sameName(const char* a, const char* b) noexcept {
  while (*a == *b && *a != '\0') {
    ++a;
    ++b;
  }
  return *a == *b;
}

}  // namespace

const unsigned char* XMLBasis::FindAttribute(const char* name, const char** attributes) noexcept {
  if (name == nullptr || attributes == nullptr) return nullptr;
  for (const char** entry = attributes; entry[0] != nullptr; entry += 2) {
    if (sameName(entry[0], name)) return reinterpret_cast<const unsigned char*>(entry[1]);
  }
  return nullptr;
}

void XMLBasis::setTagTable(const TagEntry* table, std::size_t count) {
  tagTable_.clear();
  tagFirstByte_.clear();
  if (table == nullptr) return;
  tagTable_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].name != nullptr) tagTable_.emplace_back(table[i].name, table[i].id);
  }
  const auto firstByte = [](const std::string& name) { return static_cast<unsigned char>(name.c_str()[0]); };
  // Stable, so that of equal names the first one given is met first.
  std::stable_sort(tagTable_.begin(), tagTable_.end(),
                   [&](const auto& a, const auto& b) { return firstByte(a.first) < firstByte(b.first); });
  tagFirstByte_.assign(257, 0);
  for (const auto& entry : tagTable_) ++tagFirstByte_[firstByte(entry.first) + 1u];
  for (std::size_t b = 1; b < tagFirstByte_.size(); ++b) tagFirstByte_[b] += tagFirstByte_[b - 1];
}

int32_t XMLBasis::getTagType(const zq_utf8string& name) const noexcept {
  if (tagFirstByte_.empty()) return kUnknownTag;
  const unsigned char first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
  const TagRow* const end = tagTable_.data() + tagFirstByte_[first + 1u];
  for (const TagRow* entry = tagTable_.data() + tagFirstByte_[first]; entry != end; ++entry) {
    if (entry->first.size() == name.length() &&
        std::memcmp(entry->first.data(), name.data(), name.length()) == 0)
      return entry->second;
  }
  return kUnknownTag;
}

int32_t XMLBasis::getTagType(const char* name) const noexcept {
  if (name == nullptr || tagFirstByte_.empty()) return kUnknownTag;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  const TagRow* entry = tagTable_.data() + tagFirstByte_[first];
  const TagRow* const end = tagTable_.data() + tagFirstByte_[first + 1u];
  // The names of the group start with the same byte as `name`: the group of
  // NUL holds the empty names, the others are compared from their second byte.
  if (first == 0) return entry != end ? entry->second : kUnknownTag;
  for (; entry != end; ++entry) {
    if (sameName(entry->first.c_str() + 1, name + 1)) return entry->second;
  }
  return kUnknownTag;
}

void XMLBasis::pushObj(int32_t type, void* object) { objectStack_.emplace_back(type, object); }

void XMLBasis::popObj() noexcept {
  if (!objectStack_.empty()) objectStack_.pop_back();
}

void* XMLBasis::getLastStacked(int32_t type) const noexcept {
  for (auto entry = objectStack_.rbegin(); entry != objectStack_.rend(); ++entry) {
    if (entry->first == type) return entry->second;
  }
  return nullptr;
}
