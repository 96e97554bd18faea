/*
 * Cuts pieces out of the server's answer text and builds the XML fragments sent back with later
 * requests. Between and Through find a block by the first opening marker and the first closing
 * marker after it. CutQuery and FilterProperties use them on an opening answer.
 * RebuildPromptDictionary walks each PROMPT element of the dictionary and picks a current choice
 * for each prompt. ChosenRecipients and ChosenDomain only wrap escaped names. Every search is a
 * plain substring find, so a marker written with other spacing or letter case is not found.
 */
#include "report/vsk_document_texts.h"

#include <cstring>
#include <string>
#include <string_view>

#include "lqtools/xml_text.h"

namespace vsk_document_texts {

namespace {

using std::string_view;
constexpr std::size_t npos = string_view::npos;

// The text between `open` and the first `close` after it inside `within`;
// "" when either is missing.
string_view Between(string_view within, string_view open, string_view close) {
  const std::size_t start = within.find(open);
  if (start == npos) return {};
  // Starts from the first byte after `open`: for within "a<b>x</b>" with "<b>" and "</b>", start
  // is 1, from is 4, end is 5, and the result is "x".
  const std::size_t from = start + open.size();
  const std::size_t end = within.find(close, from);
  if (end == npos) return {};
  return within.substr(from, end - from);
}

// `open` through the first `close` after it, tags included; "" when either is missing.
string_view Through(string_view within, string_view open, string_view close) {
  const std::size_t start = within.find(open);
  if (start == npos) return {};
  const std::size_t end = within.find(close, start + open.size());
  if (end == npos) return {};
  // The length runs to the end of `close`: in "a<b>x</b>" start is 1 and end is 5, so 5 + 4 - 1 =
  // 8 bytes, "<b>x</b>".
  return within.substr(start, end + close.size() - start);
}

// Compared as prefixes, so a name such as "title2" is kept as well.
const char* const kKeptProperties[] = {"description",   "keywords",      "name",
                                       "title",         "reposelected",  "refreshonopen",
                                       "showpromptwithinreport", "enablealternateusertoeditdoc"};

bool Kept(string_view name) {
  for (const char* prefix : kKeptProperties) {
    // compare(0, n, prefix) takes at most n leading bytes of `name`, so a name shorter than the
    // prefix never matches.
    if (name.compare(0, std::strlen(prefix), prefix) == 0) return true;
  }
  return false;
}

// The name of a property or option element starting at `element`, or
// nothing when it is neither or its name has no closing quote.
bool ElementName(string_view element, string_view& name) {
  for (string_view start : {string_view("<DOCUMENTPROPERTY NAME=\""), string_view("<DOCUMENTOPTION NAME=\"")}) {
    if (element.compare(0, start.size(), start) != 0) continue;
    // The name ends at the next quote after the marker: `<DOCUMENTOPTION NAME="title" ...` gives
    // "title".
    const std::size_t end = element.find('"', start.size());
    if (end == npos) return false;
    name = element.substr(start.size(), end - start.size());
    return true;
  }
  return false;
}

void AppendAttribute(std::string& out, const char* name, const zq_utf8string& value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value.str();
  out += '"';
}

// The current choice of one prompt: its answer as VALUE elements, each value
// escaped; a "list" answer gives one per ';'-separated part, a trailing ';'
// adding none.
std::string AnswerChoice(const zq_utf8string& answer, bool list) {
  std::string choice;
  // Each part is escaped on its own, so the ';' separators never reach the output.
  const auto value = [&](string_view part) {
    choice += "<VALUE>";
    choice += XMLEscaped(zq_utf8string(std::string(part))).str();
    choice += "</VALUE>";
  };
  // Not a list: the whole answer becomes one VALUE, even when it is empty.
  if (!list) {
    value(answer.str());
    return choice;
  }
  const string_view text(answer.str());
  std::size_t from = 0;
  while (true) {
    const std::size_t semicolon = text.find(';', from);
    if (semicolon == npos) {
      // The last part is added when it is not empty, or when the text had no ';' at all. "a;b;"
      // gives a and b, "" gives one empty VALUE, and ";" gives one empty VALUE from the part
      // before the ';'.
      if (from < text.size() || from == 0) value(text.substr(from));
      break;
    }
    value(text.substr(from, semicolon - from));
    from = semicolon + 1;
  }
  return choice;
}

}  // namespace

zq_utf8string CutQuery(const zq_utf8string& answer, const zq_utf8string& current) {
  // Through holds both tags whenever it finds a block, so an empty view can only mean not found.
  const string_view block = Through(answer.str(), "<QUERY>", "</QUERY>");
  return block.empty() ? current : zq_utf8string(std::string(block));
}

zq_utf8string FilterProperties(const zq_utf8string& answer) {
  constexpr string_view kOpen = "<DOCUMENTPROPERTIES>";
  constexpr string_view kClose = "</DOCUMENTPROPERTIES>";
  const string_view block = Through(answer.str(), kOpen, kClose);
  std::string out(kOpen);
  // The block already contains the opening tag, so its size plus the closing tag is room for any
  // selection.
  out.reserve(block.size() + kClose.size());
  // The block's own "<DOCUMENTPROPERTIES>" is the first match. ElementName rejects it, so only
  // property and option elements are ever copied.
  std::size_t at = block.find("<DOCUMENT");
  while (at != npos) {
    const std::size_t next = block.find("<DOCUMENT", at + 1);
    string_view name;
    if (ElementName(block.substr(at), name) && Kept(name)) {
      // An element runs to the next "<DOCUMENT" or, for the last one, to the block's closing tag.
      // Any text between elements is copied with the element before it.
      const std::size_t end = next != npos ? next : block.find("</DOCUMENTPROPERTIES", at);
      out.append(block.substr(at, end - at));
    }
    at = next;
  }
  out.append(kClose);
  return zq_utf8string(std::move(out));
}

bool HasPromptDictionary(const zq_utf8string& answer) { return answer.find("<PROMPTDICT>") != npos; }

bool RebuildPromptDictionary(const zq_utf8string& answer, const std::map<zq_utf8string, zq_utf8string>& answers,
                             zq_utf8string& out) {
  constexpr string_view kPrompt = "<PROMPT";
  constexpr string_view kPromptEnd = "</PROMPT>";
  // Without a closing "</PROMPTDICT>" this is empty, and the result is an empty dictionary with
  // true.
  const string_view prompts = Between(answer.str(), "<PROMPTDICT>", "</PROMPTDICT>");
  std::string built = "<PROMPTDICT>";
  // The dictionary sent back is about as long as the one received: one
  // allocation instead of a copy at every doubling of a large answer.
  built.reserve(prompts.size() + prompts.size() / 4 + 32);
  std::size_t at = prompts.find(kPrompt);
  while (at != npos) {
    const std::size_t end = prompts.find(kPromptEnd, at + kPrompt.size());
    if (end == npos) break;
    const string_view element = prompts.substr(at, end + kPromptEnd.size() - at);
    at = prompts.find(kPrompt, end + kPromptEnd.size());

    // Attributes, defaults and previous choices belong to this prompt only.
    const zq_utf8string tag(std::string(element.substr(0, element.find('>') + 1)));
    // The caller's answers are keyed by the unescaped PID. It is escaped again when written back.
    zq_utf8string pid = GetAttributeString("PID", tag, 0);
    unescapeXMLFromOV(pid);
    const zq_utf8string response = GetAttributeString("RESPONSE", tag, 0);
    const zq_utf8string persistent = GetAttributeString("PERSISTENT", tag, 0);
    const zq_utf8string constrained = GetAttributeString("CONSTRAINED", tag, 0);
    const zq_utf8string type = GetAttributeString("TYPE", tag, 0);
    const string_view question = Through(element, "<QUESTION>", "</QUESTION>");
    const string_view defaultChoice = Between(element, "<DEFAULT>", "</DEFAULT>");
    const string_view previousChoice = Between(element, "<PREVIOUSCHOICE>", "</PREVIOUSCHOICE>");

    std::string choice;
    const auto stored = answers.find(pid);
    if (stored != answers.end()) {
      choice = AnswerChoice(stored->second, response == "list");
    } else if (!previousChoice.empty()) {
      // Previous and default choices are copied as raw text, their markup untouched.
      choice = std::string(previousChoice);
    } else if (!defaultChoice.empty()) {
      choice = std::string(defaultChoice);
    } else {
      out = zq_utf8string(std::move(built));
      return false;
    }

    // The rebuilt tag always writes these five attributes in this order. DEFAULT is written even
    // when empty, and any PREVIOUSCHOICE is replaced by CURRENTCHOICE.
    built += "<PROMPT";
    AppendAttribute(built, "PID", XMLEscaped(pid));
    AppendAttribute(built, "RESPONSE", response);
    AppendAttribute(built, "PERSISTENT", persistent);
    AppendAttribute(built, "CONSTRAINED", constrained);
    AppendAttribute(built, "TYPE", type);
    built += " >";
    built.append(question);
    built += "<DEFAULT>";
    built.append(defaultChoice);
    built += "</DEFAULT><CURRENTCHOICE>";
    built += choice;
    built += "</CURRENTCHOICE></PROMPT>";
  }
  built += "</PROMPTDICT>";
  out = zq_utf8string(std::move(built));
  return true;
}

// An empty list gives the wrapper with no RECIPIENT.
zq_utf8string ChosenRecipients(const std::vector<zq_utf8string>& users) {
  std::string out = "<CHOSENRECIPIENTS>";
  for (const zq_utf8string& user : users) {
    out += "<RECIPIENT NAME=\"";
    out += XMLEscaped(user).str();
    out += "\"/>";
  }
  out += "</CHOSENRECIPIENTS>";
  return zq_utf8string(std::move(out));
}

zq_utf8string ChosenDomain(const zq_utf8string& repoName) {
  return zq_utf8string("<CHOSENDOMAIN><DOMAIN NAME=\"" + XMLEscaped(repoName).str() + "\" /></CHOSENDOMAIN>");
}

}  // namespace vsk_document_texts
