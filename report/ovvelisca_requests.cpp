// The request-text builders of the report-server client. The texts are made
// in one place, report/request_xml.cpp, for the client's own requests and
// for these members alike.
#include "report/request_xml.h"
#include "tessaran/ovvelisca.h"

// Forwards to report_request's builder, which always returns 0 and writes the DOCUMENTPROPERTIES
// element over `out`. The one `date` fills both the creation and the modification date.
int OVVelisca::CreatePropertiesForDoc(const zq_utf8string& createdBy, const zq_utf8string& name,
                                      const zq_utf8string& description, const zq_utf8string& date,
                                      const zq_utf8string& title, bool refreshOnOpen, zq_utf8string& out) {
  return report_request::CreatePropertiesForDoc(createdBy, name, description, date, title, refreshOnOpen,
                                                out);
}

int OVVelisca::CreateSecuredFilter(int objectId, const zq_utf8string& caption, zq_utf8string& out) {
  return report_request::CreateSecuredFilter(objectId, caption, out);
}

int OVVelisca::CreateDocMedia(zq_utf8string& out) { return report_request::CreateDocMedia(out); }

// Unlike the other builders, this one appends the prompt to `out` instead of replacing it. It
// returns -1, leaving `out` as it was, when `question` is not in `promptsXml` or stands fewer than
// 7 bytes into it.
int OVVelisca::CreatePromptXml(const zq_utf8string& question, const zq_utf8string& promptsXml,
                               const zq_utf8string& value, zq_utf8string& out) {
  return report_request::CreatePromptXml(question, promptsXml, value, out);
}

// Always returns 0. A non-positive `securedObjectId` adds no secured filter, and a `maxRows` that
// px_atoi reads as not positive leaves the row limit inactive.
int OVVelisca::CreateQuerySpec(const std::vector<int>& objects, const std::vector<int>& filters,
                               int securedObjectId, const zq_utf8string& securedCaption,
                               const zq_utf8string& maxRows, zq_utf8string& out) {
  return report_request::CreateQuerySpec(objects, filters, securedObjectId, securedCaption, maxRows, out);
}

// The sign of `sort` chooses ascending or descending, and 0 means no sort element.
int OVVelisca::CreateReportSpec(const std::vector<int>& objects, const int& sort, zq_utf8string& out) {
  return report_request::CreateReportSpec(objects, sort, out);
}
