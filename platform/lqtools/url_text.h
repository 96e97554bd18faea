// Escaping text for a URL.
#ifndef LQTOOLS_URL_TEXT_H
#define LQTOOLS_URL_TEXT_H

#include "talvoc/zq_utf8string.h"

// Percent-encodes every byte but the unreserved characters A-Z a-z 0-9 - _ . ~
// ("a b/é" gives "a%20b%2F%C3%A9"), so the result is safe in a path segment or
// a query value.
zq_utf8string EscapeURL(const zq_utf8string& text);

#endif  // LQTOOLS_URL_TEXT_H
