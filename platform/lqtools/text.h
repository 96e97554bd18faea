// Comparing, searching and reshaping UTF-8 text.
//
// Positions and lengths count bytes. Case folding is ASCII only: letters
// outside A-Z compare by their bytes.
#ifndef LQTOOLS_TEXT_H
#define LQTOOLS_TEXT_H

#include "lqtools/log.h"  // LQTOOLS_PRINTF_FORMAT
#include "talvoc/zq_utf8string.h"

// Order of the texts' bytes (unsigned), all bytes counted: negative, 0 or
// positive as `a` sorts before, equal to or after `b`.
int px_strcmp(const zq_utf8string& a, const zq_utf8string& b);
// The same with A-Z taken as a-z; 0 means equal ignoring case.
int px_stricmp(const zq_utf8string& a, const zq_utf8string& b);

// Position of the first `pattern` at or after `start` within the first
// `length` bytes of `text` (the whole text when `length` is larger); the match
// must lie wholly inside those bytes. Case counts. -1 when there is none, and
// for a negative start or length. An empty pattern is found at `start` when
// `start` is inside the searched bytes or at their end.
int find_helper(const zq_utf8string& text, const zq_utf8string& pattern, int start, int length);

// Replaces every `from` in `text` by `to`, left to right; replaced text is not
// searched again. An empty `from` changes nothing.
void ReplaceAll(zq_utf8string& text, const zq_utf8string& from, const zq_utf8string& to);

// Clean removes leading and trailing ASCII white space (blank, tab, CR, LF,
// VT, FF) in place; CleanAfter removes the trailing white space only.
void Clean(zq_utf8string& text);
void CleanAfter(zq_utf8string& text);

// printf into a new text of whatever length is needed.
zq_utf8string px_sprintf(const char* format, ...) LQTOOLS_PRINTF_FORMAT(1, 2);

// The token of `text` that starts at `from` and ends before the next
// `delimiter` (or at the end of the text). Returns the position of that
// delimiter, or the text's length when the token runs to the end; the next
// token starts one byte after the returned position. Returns -1, with `token`
// emptied, when `from` is negative or not inside the text. So "a;;b" gives
// "a", "" and "b", and "a;" gives "a" alone.
int GetNextToken(const zq_utf8string& text, int from, char delimiter, zq_utf8string& token);

#endif  // LQTOOLS_TEXT_H
