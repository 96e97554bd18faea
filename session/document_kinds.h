// The document kinds as the repository knows them: each kind's object-kind
// identifier (the SI_PROGID of its objects), where a listed or an inbox
// document's file extension comes from, and the condition that restricts a
// document query to the kinds the library knows.
//
// One table serves NXSession::_getDocTypeByProgID / _getProgIDFromDocType
// and the document listing and inbox lookup, so the kinds cannot drift apart.
// Kind 17 exists on the 64-bit line only; on the 32-bit line its identifier
// is an unknown one (kind 0) and the kind filter does not admit it.
#ifndef TESSARAN_SESSION_DOCUMENT_KINDS_H
#define TESSARAN_SESSION_DOCUMENT_KINDS_H

#include "talvoc/zq_utf8string.h"
#include "tessaran/repository_records.h"

namespace document_kinds {

// The object-kind identifier of a kind ("LumoraEnterprise.Report" for 1), or
// null for 0 and for every value that is no kind of this line.
const char* ProgIdOfKind(DocumentType kind);

// Where a document's file extension (without the dot) comes from.
enum class ExtensionFrom {
  Fixed,           // `fixed` is the extension (it may be empty)
  FormatProperty,  // `fixed` ("lqd"), replaced by the object's SI_FORMAT when that can be read
  TitleAfterDot,   // TitleExtension(title)
  Plugin,          // PluginExtension(first file extension the kind's plug-in declares); "" when none
  NotDescribed,    // a kind the listing skips (0 and values that are no kind)
};

struct ExtensionRule {
  ExtensionFrom from;
  const char* fixed;  // the text of Fixed and FormatProperty; "" otherwise
};

// The rule for a document in a folder, category or area listing (and in
// GetDocumentInfo).
ExtensionRule ListingExtension(DocumentType kind);
// The rule for a document found in a user's inbox: fixed texts for kinds
// 1, 2, 3, 6 (empty) and 12; the plug-in's extension for every other value,
// 0 included. Never NotDescribed or FormatProperty.
ExtensionRule InboxExtension(DocumentType kind);

// The text after the first "." of a title, the later dots included; empty
// when the title holds no ".".
zq_utf8string TitleExtension(const zq_utf8string& title);
// A plug-in's file-extension pattern ("*.xls") without everything up to and
// including its first "."; the whole text when it holds no ".".
zq_utf8string PluginExtension(const zq_utf8string& pattern);

// The condition every document listing and inbox query ends with: the
// known kinds, the process kind only when it is not a definition. A fixed
// text of the query language, starting with "( " and ending with " )".
const char* KindFilter();

}  // namespace document_kinds

#endif  // TESSARAN_SESSION_DOCUMENT_KINDS_H
