// OVZQDocStreamAdapter: the text content of one repository document, read
// once through a session of the adapter's own and handed out line by line.
//
// The whole content is fetched by the document's CUID when the adapter is
// made; carriage returns are removed in one pass, and getLine() then copies
// out the bytes up to each line feed. After the last line eof() is true. The
// adapter writes nothing back. One adapter serves one thread at a time.
#ifndef TESSARAN_DOC_STREAM_ADAPTER_H
#define TESSARAN_DOC_STREAM_ADAPTER_H

#include <cstdint>

#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"

class NXSession;

class TESSARAN_API OVZQDocStreamAdapter {
 public:
  static const char DOC_TYPE;   // 'A'
  static const char REPO_TYPE;  // 'F'

  // A copy of `session`; REPOTYPE, DOMAIN, DOCNAME, DOCEXT and DOCID are read
  // from the descriptor's attributes. No CUID is given, so it never opens.
  OVZQDocStreamAdapter(NXSession& session, const zq_utf8string& descriptor);
  // A session of `token` (through the session cache); opens the document
  // `documentCUID`.
  OVZQDocStreamAdapter(const zq_utf8string& token, const zq_utf8string& repoType, const zq_utf8string& domain,
                       long documentId, const zq_utf8string& documentCUID, const zq_utf8string& docName,
                       const zq_utf8string& docExt);
  // A session of `token`; `second` is not read and the adapter never opens.
  OVZQDocStreamAdapter(const zq_utf8string& token, const zq_utf8string& second);
  ~OVZQDocStreamAdapter();
  OVZQDocStreamAdapter(const OVZQDocStreamAdapter&) = delete;
  OVZQDocStreamAdapter& operator=(const OVZQDocStreamAdapter&) = delete;

  bool isOpen() const { return opened; }
  // True when nothing is open or the last line was handed out.
  bool eof() const { return !opened || position == -1; }
  // The next line without its line feed; "" once eof() is true.
  zq_utf8string getLine();
  void close();
  // The adapter is read-only: always false.
  bool save(const zq_utf8string& text);

 protected:
  bool init();
  bool open();
  // No search is offered: always false.
  bool find(const zq_utf8string& text);

 private:
  NXSession* session;  // owned; kept as a plain pointer for the class's fixed layout
  int32_t documentId = 0;
  zq_utf8string documentCUID;
  bool opened = false;
  zq_utf8string descriptor;
  zq_utf8string content;
  intptr_t position = -1;  // pointer-sized on each line
  zq_utf8string repoType;
  zq_utf8string domain;
  zq_utf8string docName;
  zq_utf8string docExt;
};

#endif  // TESSARAN_DOC_STREAM_ADAPTER_H
