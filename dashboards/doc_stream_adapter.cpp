/*
 * Reads one repository document's whole content through a session when the object is constructed,
 * and removes carriage returns from it. getLine then hands out the text line by line. position is
 * the offset of the next line, or -1 once the text is used up. close drops the content and marks
 * the adapter closed. The adapter owns its session and deletes it on destruction. save and find do
 * nothing and return false.
 */
#include "tessaran/doc_stream_adapter.h"

#include <algorithm>
#include <exception>

#include "lqtools/log.h"
#include "lqtools/xml_text.h"
#include "tessaran/nxsession.h"

namespace {

constexpr char kOpenCaption[] = "OVZQDocStreamAdapter::open";

// Removes every carriage return in one pass over the text.
void RemoveCarriageReturns(zq_utf8string& text) {
  // Turns CRLF line ends into LF, so getLine needs to split on '\n' only.
  std::string& bytes = text.str();
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
}

}  // namespace

const char OVZQDocStreamAdapter::DOC_TYPE = 'A';
const char OVZQDocStreamAdapter::REPO_TYPE = 'F';

// Works on its own copy of the caller's session; the fields come from the descriptor text before
// init reads the document.
OVZQDocStreamAdapter::OVZQDocStreamAdapter(NXSession& source, const zq_utf8string& descriptorText)
    : session(new NXSession(source)), descriptor(descriptorText) {
  ReadParam("REPOTYPE", descriptor, repoType);
  ReadParam("DOMAIN", descriptor, domain);
  ReadParam("DOCNAME", descriptor, docName);
  ReadParam("DOCEXT", descriptor, docExt);
  ReadParam("DOCID", descriptor, documentId);
  init();
}

OVZQDocStreamAdapter::OVZQDocStreamAdapter(const zq_utf8string& token, const zq_utf8string& repoTypeText,
                                           const zq_utf8string& domainText, long id, const zq_utf8string& cuid,
                                           const zq_utf8string& name, const zq_utf8string& ext)
    : session(new NXSession(token.c_str(), true)),
      documentId(static_cast<int32_t>(id)),
      documentCUID(cuid),
      repoType(repoTypeText),
      domain(domainText),
      docName(name),
      docExt(ext) {
  init();
}

OVZQDocStreamAdapter::OVZQDocStreamAdapter(const zq_utf8string& token, const zq_utf8string& /*second*/)
    : session(new NXSession(token.c_str(), true)), documentId(-1) {
  init();
}

OVZQDocStreamAdapter::~OVZQDocStreamAdapter() {
  // close runs before the session is deleted.
  close();
  delete session;
}

zq_utf8string OVZQDocStreamAdapter::getLine() {
  // Trace for "ab\ncd": the first call returns "ab" and sets position to 3, the second returns
  // "cd" and sets -1, and the third returns empty. A trailing "\n" yields one last empty line.
  if (!opened || position == -1) return zq_utf8string();
  const std::string& bytes = content.str();
  const std::size_t from = static_cast<std::size_t>(position);
  const std::size_t feed = bytes.find('\n', from);
  if (feed == std::string::npos) {
    position = -1;
    return zq_utf8string(bytes.data() + from, bytes.size() - from);
  }
  position = static_cast<intptr_t>(feed + 1);
  return zq_utf8string(bytes.data() + from, feed - from);
}

void OVZQDocStreamAdapter::close() {
  if (!opened) return;
  opened = false;
  position = -1;
  content.str().clear();
  // Releases the buffer's memory, not only its length.
  content.str().shrink_to_fit();
}

bool OVZQDocStreamAdapter::save(const zq_utf8string& /*text*/) { return false; }

bool OVZQDocStreamAdapter::init() {
  // Any open content is dropped before reading again.
  close();
  return open();
}

bool OVZQDocStreamAdapter::open() {
  if (opened) return true;
  // Without a CUID nothing is read and the adapter stays closed.
  if (documentCUID.empty()) return false;
  try {
    zq_utf8string err;
    zq_utf8string cuid = documentCUID;
    if (!session->RetrieveDocumentContent(cuid, content, err)) {
      PXLogError(lqtools::kLogLevelStandard, kOpenCaption, "Error in Analytics Cannot read document: %s",
                 docName.c_str());
      // Drops anything a failed read left behind, so getLine never serves partial content.
      content.clear();
      return false;
    }
    RemoveCarriageReturns(content);
    // position and opened are set only after a complete read; an exception leaves the adapter
    // closed.
    position = 0;
    opened = true;
  } catch (const std::exception&) {
    PXLogError(lqtools::kLogLevelStandard, kOpenCaption, "Cannot read document: %s", docName.c_str());
  } catch (...) {
    PXLogError(lqtools::kLogLevelStandard, kOpenCaption, "Cannot read document: %s", docName.c_str());
  }
  return opened;
}

bool OVZQDocStreamAdapter::find(const zq_utf8string& /*text*/) { return false; }
