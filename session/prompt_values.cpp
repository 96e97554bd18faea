// Placeholder: the members of this file are being written.
#include "tessaran/prompt_values.h"

const zq_utf8string UnvPromptValues::tagPROMPT_LIST("UNV_PROMP_LIST");
const zq_utf8string UnvPromptValues::tagPROMPT("UNV_PROMPT");
const zq_utf8string UnvPromptValues::propNAME("NAME");
const zq_utf8string UnvPromptValues::propVALUE("VALUE");

void UnvPromptValues::ToXML(zq_utf8string& /*xml*/) const {}
void UnvPromptValues::FromXML(const zq_utf8string& /*xml*/) {}
