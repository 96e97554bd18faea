// The texts a report-server document cuts from the server's answers and
// builds for its next requests: the query block and the properties it keeps
// from an opening answer, the prompt dictionary it answers a refresh with,
// and the recipients and domain of a send.
//
// Every search is bounded by the element or block it belongs to, and a
// missing marker ends a walk rather than reading on: the answers are the
// server's text, not the library's.
#ifndef TESSARAN_REPORT_VSK_DOCUMENT_TEXTS_H
#define TESSARAN_REPORT_VSK_DOCUMENT_TEXTS_H

#include <map>
#include <vector>

#include "talvoc/zq_utf8string.h"

namespace vsk_document_texts {

// The first "<QUERY>" of `answer` through the first "</QUERY>" after it; when
// either is missing, `current` unchanged.
zq_utf8string CutQuery(const zq_utf8string& answer, const zq_utf8string& current);

// <DOCUMENTPROPERTIES> holding the properties and options of the answer's
// first properties block whose names begin with one of the names a publish or
// send may carry (description, keywords, name, title, reposelected,
// refreshonopen, showpromptwithinreport, enablealternateusertoeditdoc), each
// copied as the answer wrote it. An answer without the block gives the empty
// wrapper.
zq_utf8string FilterProperties(const zq_utf8string& answer);

// The prompt dictionary answering the prompts of `answer`'s <PROMPTDICT>:
// each prompt's current choice is its answer in `answers` (escaped, a "list"
// answer split at ';'), else its previous choice, else its default (both as
// the answer wrote them). False, and `out` unfinished, when a prompt has none
// of them. An answer without a closing </PROMPTDICT>, or a prompt without its
// </PROMPT>, ends the walk there.
bool RebuildPromptDictionary(const zq_utf8string& answer, const std::map<zq_utf8string, zq_utf8string>& answers,
                             zq_utf8string& out);

// Whether `answer` holds a prompt dictionary.
bool HasPromptDictionary(const zq_utf8string& answer);

// <CHOSENRECIPIENTS><RECIPIENT NAME=".."/>...</CHOSENRECIPIENTS>
zq_utf8string ChosenRecipients(const std::vector<zq_utf8string>& users);
// <CHOSENDOMAIN><DOMAIN NAME=".." /></CHOSENDOMAIN>
zq_utf8string ChosenDomain(const zq_utf8string& repoName);

}  // namespace vsk_document_texts

#endif  // TESSARAN_REPORT_VSK_DOCUMENT_TEXTS_H
