// The records' few behaviours: the area helper's text and letter forms, the
// map order of texts, and a universe's identifying text.
#include "lqtools/text.h"
#include "tessaran/repository_records.h"
#include "tessaran/universe.h"

// Built when the library loads, before any exported member can run.
const zq_utf8string RepoTypeHelper::REPO_NONE("REPO_NONE");
const zq_utf8string RepoTypeHelper::REPO_CORPORATE("REPO_CORPORATE");
const zq_utf8string RepoTypeHelper::REPO_INBOX("REPO_INBOX");
const zq_utf8string RepoTypeHelper::REPO_PERSONAL("REPO_PERSONAL");

RepoTypeHelper::RepoType RepoTypeHelper::FromStr(const zq_utf8string& text) {
  if (px_strcmp(text, REPO_CORPORATE) == 0) return Corporate;
  if (px_strcmp(text, REPO_INBOX) == 0) return Inbox;
  if (px_strcmp(text, REPO_PERSONAL) == 0) return Personal;
  return None;
}

void RepoTypeHelper::ToStr(RepoType type, zq_utf8string& out) {
  switch (type) {
    case Corporate: out = REPO_CORPORATE; break;
    case Inbox: out = REPO_INBOX; break;
    case Personal: out = REPO_PERSONAL; break;
    default: out = REPO_NONE; break;
  }
}

RepoTypeHelper::RepoType RepoTypeHelper::FromChar(unsigned char c) {
  // Stored letters other than 'C' and 'I' have always meant the personal
  // area, 'N' included.
  if (c == 'C') return Corporate;
  if (c == 'I') return Inbox;
  return Personal;
}

void RepoTypeHelper::ToChar(RepoType type, unsigned char& out) {
  switch (type) {
    case Corporate: out = 'C'; break;
    case Inbox: out = 'I'; break;
    case Personal: out = 'M'; break;
    default: out = 'N'; break;
  }
}

bool StrLess::operator()(const zq_utf8string& a, const zq_utf8string& b) const { return px_strcmp(a, b) < 0; }

zq_utf8string Universe::getUniverseIE() const {
  zq_utf8string text("UnivCUID=");
  text += cuid;
  if (!name.empty()) {
    text += ";UnivName=";
    text += name;
  }
  return text;
}
