// XMLBasis: the SAX base class. A subclass implements the three handlers; the
// base owns the expat parser, feeds it one complete text per parseString and
// routes expat's callbacks to the handlers.
#ifndef LQXMLPARSER_XML_BASIS_H
#define LQXMLPARSER_XML_BASIS_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "lqxmlparser/expat_parser.h"
#include "talvoc/zq_utf8string.h"

class XMLBasis {
 public:
  // One row of a subclass's element-name table.
  struct TagEntry {
    const char* name;
    int32_t id;
  };
  // What getTagType answers for a name that is not in the table.
  static constexpr int32_t kUnknownTag = -1;
  // The piece of a text parseString hands expat at a time. expat copies
  // each piece into a buffer of its own (about twice the piece once a token
  // is cut at a piece's end) and reads it from there: pieces this small keep
  // that buffer in the core's cache, where the copy just put it, and leave a
  // large answer's read with next to no memory of expat's own to touch for
  // the first time. Cutting more often costs little: only the token cut at
  // each piece's end is read again.
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  // expat reads an unfinished token again from its start with every piece,
  // so a token longer than a piece (a long attribute value, comment or start
  // tag) makes the next piece as long as what expat still holds of it: the
  // pieces double while the token lasts, it is read again a bounded number
  // of times, and the read stays linear in the text. expat's buffer then
  // holds up to about twice the token, which it has to hold once anyway.
  // Once the token ends the pieces are kPieceBytes again. No piece is longer
  // than this (expat takes a piece's length as an int).
  static constexpr std::size_t kLargestPieceBytes = std::size_t{1} << 30;

  XMLBasis();
  virtual ~XMLBasis();
  XMLBasis(const XMLBasis&) = delete;
  XMLBasis& operator=(const XMLBasis&) = delete;

  // Parses one complete document through the handlers. Every call starts on a
  // fresh expat parser; the object's own members (text buffer, object stack,
  // whatever the subclass keeps) carry over from call to call. The counted
  // form parses every byte, NULs included (expat then rejects the NUL).
  // Returns false when expat finds the text malformed or a handler stopped the
  // parse (errorText() says why). An exception thrown by a handler stops the
  // parse and is rethrown from here once expat has returned.
  bool parseString(const zq_utf8string& text);
  bool parseString(const char* text, std::size_t length);

  // Why the last parse failed; empty after a parse that succeeded. For an
  // expat error, line and column (1-based line, 0-based column, expat's
  // convention) of the offending input; for a stop, where the handler was.
  const zq_utf8string& errorText() const noexcept { return errorText_; }
  uint64_t errorLine() const noexcept { return errorLine_; }
  uint64_t errorColumn() const noexcept { return errorColumn_; }

  // The value of the attribute `name` in expat's attribute array (name,
  // value, ..., null), or null when the element has no such attribute.
  static const unsigned char* FindAttribute(const char* name, const char** attributes) noexcept;

  // The id of `name` in the table set by setTagTable (exact byte match), or
  // kUnknownTag. The C-string form takes the handlers' element names as they
  // are (a null name is unknown); neither form copies the name or allocates.
  int32_t getTagType(const zq_utf8string& name) const noexcept;
  int32_t getTagType(const char* name) const noexcept;

  // A stack of (type, object) the handlers use to remember open elements.
  // The stack never owns the objects: whoever pushes one frees it.
  void pushObj(int32_t type, void* object);
  void popObj() noexcept;                             // removes the top entry; nothing when empty
  void* getLastStacked(int32_t type) const noexcept;  // most recent object of that type, or null

 protected:
  // Makes the fresh expat parser the next parse will use: the base's parser
  // with its limits, this object as user data and the handlers installed.
  // parseString calls it before each text unless a fresh parser is already
  // waiting, so a subclass need not call it. An override must call this base
  // form (and may then do its own set-up). Calling it during a parse has no
  // effect: the parser in use is not replaced under expat's feet.
  virtual void createParser();
  // The handlers. `attributes` is expat's array: name, value, name, value,
  // ..., null. `text` is not NUL-terminated; a run of character data may
  // arrive in several calls. A handler that finds the document unacceptable
  // calls stopParser rather than throwing.
  virtual void startElement(const char* name, const char** attributes) = 0;
  virtual void endElement(const char* name) = 0;
  virtual void characterData(const char* text, int len) = 0;

  // Ends the current parse from inside a handler: the message becomes the
  // error text (the first stop wins), expat is told to stop, no handler runs
  // again for this text and parseString returns false. Outside a parse it
  // does nothing.
  void stopParser(const zq_utf8string& message);

  // How many texts parseString has begun on this object. A subclass that
  // keeps something derived from a member its caller may change between
  // parses can tell by it that a new parse began.
  uint64_t parsesBegun() const noexcept { return parsesBegun_; }

  // How the last text went to expat: the pieces it was handed in, and the
  // bytes expat read, counting again, with each piece, the unfinished token
  // it kept from the pieces before.
  struct PieceCounts {
    std::size_t pieces = 0;
    uint64_t bytesRead = 0;
  };
  const PieceCounts& lastPieceCounts() const noexcept { return lastPieceCounts_; }

  // Installs the element-name table getTagType searches (copied; the order of
  // the entries does not matter, the first of equal names wins).
  void setTagTable(const TagEntry* table, std::size_t count);

  // Character data collected by the handlers. The base never touches it:
  // each subclass decides when to empty it.
  zq_utf8string textBuffer;

 private:
  struct Trampolines;  // the C callbacks expat calls; defined with the parser set-up
  friend struct Trampolines;

  bool parseChunks(const char* text, std::size_t length);
  void recordExpatError();
  void haltParser() noexcept;
  void recordHandlerException(std::exception_ptr error) noexcept;
  using TagRow = std::pair<std::string, int32_t>;  // a copied table entry

  zq_xml::detail::ExpatParserPtr parser_;  // fresh (unused) parser, or null between parses
  bool parsing_ = false;
  bool stopped_ = false;  // a handler stopped this parse: no more callbacks
  uint64_t parsesBegun_ = 0;
  PieceCounts lastPieceCounts_;
  std::exception_ptr handlerException_;
  zq_utf8string errorText_;
  uint64_t errorLine_ = 0;
  uint64_t errorColumn_ = 0;
  // The tag table grouped by the first byte of the name (the names starting
  // with byte b are entries tagFirstByte_[b] to tagFirstByte_[b + 1]; the
  // empty name counts as starting with NUL), in the order they were given
  // within a group. A lookup then compares the name with the few entries of
  // its group only, most of which differ within a byte or two.
  std::vector<TagRow> tagTable_;
  std::vector<uint32_t> tagFirstByte_;  // 257 group bounds; empty without a table
  std::vector<std::pair<int32_t, void*>> objectStack_;
};

#endif  // LQXMLPARSER_XML_BASIS_H
