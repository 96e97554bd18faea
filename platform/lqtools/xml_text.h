// XML escaping and attribute reading on UTF-8 text.
#ifndef LQTOOLS_XML_TEXT_H
#define LQTOOLS_XML_TEXT_H

#include <cstddef>
#include <cstdint>

#include "talvoc/zq_utf8string.h"

// In place: writes & < > " ' as &amp; &lt; &gt; &quot; &apos;, so the text
// may then stand in element content and in an attribute value with either
// quote.
void escapeXML(zq_utf8string& text);
// The same, returning an escaped copy and leaving `text` as it is.
zq_utf8string XMLEscaped(const zq_utf8string& text);

// In place, the inverse of escapeXML: the five entities above become their
// characters, in one pass ("&amp;lt;" gives "&lt;"). Anything else stays as
// it is.
void unescapeXML(zq_utf8string& text);
// The same, returning an unescaped copy and leaving `text` as it is.
zq_utf8string XMLUnescaped(const zq_utf8string& text);

// In place: the five entities and also numeric character references
// ("&#233;", "&#xE9;"), which the report server writes for characters outside
// ASCII; a reference becomes the character's UTF-8 bytes. A reference to no
// valid XML character (0, a surrogate, beyond U+10FFFF), one longer than 16
// characters between '&' and ';', and any unknown entity stay as they are.
void unescapeXMLFromOV(zq_utf8string& text);

// Attribute reading. An attribute matches only as a whole name: the name is
// preceded by white space and followed by optional white space, '=', optional
// white space and a quote (" or '); the value runs to the matching quote and
// is given as written (not unescaped). An attribute whose closing quote is
// missing is not found. Reading never goes past the end of the text.

// The value of the first attribute `name` of `text`. False, with `value`
// emptied (or 0), when there is none. The number form reads the value with
// px_atol.
bool ReadParam(const zq_utf8string& name, const zq_utf8string& text, zq_utf8string& value);
bool ReadParam(const zq_utf8string& name, const zq_utf8string& text, int32_t& value);

// The value of the first attribute `name` that starts at or after byte `from`;
// "" when there is none (also when `from` is past the end). `found`, when not
// null, tells whether there was one.
zq_utf8string GetAttributeString(const zq_utf8string& name, const zq_utf8string& text, std::size_t from,
                                 bool* found = nullptr);

#endif  // LQTOOLS_XML_TEXT_H
