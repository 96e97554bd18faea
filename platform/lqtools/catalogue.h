// The tool library's message catalogue.
//
// Messages are numbered texts of a named catalogue; the library's catalogue is
// "toolsmsg", in English and French. A locale is a text such as "fr_FR",
// "fr-CA", "fr" or "fr_FR.UTF-8": its language part (before the first '_',
// '-', '.' or '@', any case) chooses the texts. An empty locale, and a
// language the catalogue lacks, give the English text.
//
// A text may hold one insert, "%1", which PXFormatMessage fills.
#ifndef LQTOOLS_CATALOGUE_H
#define LQTOOLS_CATALOGUE_H

#include "talvoc/zq_utf8string.h"

// The text of message `number` of `catalogue` in `locale`. False, with `text`
// emptied, when the catalogue or the message does not exist.
bool get_msg_locale(const zq_utf8string& catalogue, const zq_utf8string& locale, int number,
                    zq_utf8string& text);

// Puts `argument` in place of every "%1" of `text`. The argument is inserted
// as it stands: a "%1" inside it is not replaced again.
void PXFormatMessage(zq_utf8string& text, const zq_utf8string& argument);

// err := prefix followed by message, with nothing between them; an empty
// prefix gives the message alone.
void CreateStringError(const zq_utf8string& prefix, const zq_utf8string& message, zq_utf8string& err);

#endif  // LQTOOLS_CATALOGUE_H
