/*
 * Implements an in-memory report-data COM component whose class factory is registered when the
 * library loads. Open records every call's arguments, then finds the Report configured for the
 * CUID and wraps a copy in a ReportObject. That object must be computed before get_Results hands
 * out a Results, which serves the report's value at index 0. A Report's failAt makes the matching
 * step fail with E_FAIL. All configuration, the record of opens and the clean-up count share one
 * mutex-guarded State.
 */
#include "reportdata/report_data.h"

#include <map>
#include <mutex>

#include "com/object.h"

namespace reportdata {
namespace {

using testing::FailAt;
using testing::Report;

struct State {
  std::mutex mutex;
  std::map<std::string, Report> reports;
  std::vector<testing::Opened> opened;
  // Counts CleanUp calls; ClearReports does not reset it.
  int cleanUps = 0;
};

State& TheState() {
  static State* state = new State;
  return *state;
}

// Converts a BSTR to UTF-8 one UTF-16 unit at a time, using one to three bytes each, e.g. U+00E9
// gives 0xC3 0xA9. A null BSTR gives an empty string.
std::string Text(BSTR text) {
  std::string out;
  for (const char16_t* p = text; p != nullptr && *p; ++p) {
    const char32_t c = *p;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Attaches `what` as the error description, and that result is what the failing method returns.
HRESULT Failed(const char* what) { return com::SetErrorDescription(E_FAIL, what); }

class Results : public com::ComObject<IReportDataResults> {
 public:
  explicit Results(Report report) : report_(std::move(report)) {}
  HRESULT get_Item(LONG index, VARIANT* value) override {
    if (value == nullptr) return E_POINTER;
    // Only index 0 exists; any other index fails like an injected Item failure.
    if (report_.failAt == FailAt::Item || index != 0) return Failed("The report has no such value.");
    VariantInit(value);
    // An Empty report leaves the value as VariantInit set it.
    if (report_.kind == Report::Kind::Number) {
      value->vt = VT_R8;
      value->dblVal = report_.number;
    } else if (report_.kind == Report::Kind::Text) {
      value->vt = VT_BSTR;
      std::u16string wide(report_.text.begin(), report_.text.end());
      value->bstrVal = SysAllocString(wide.c_str());
    }
    return S_OK;
  }

 private:
  Report report_;
};

class ReportObject : public com::ComObject<IReportDataReport> {
 public:
  explicit ReportObject(Report report) : report_(std::move(report)) {}
  HRESULT Compute() override {
    if (report_.failAt == FailAt::Compute) return Failed("The report could not be computed.");
    computed_ = true;
    return S_OK;
  }
  HRESULT get_Results(IReportDataResults** results) override {
    if (results == nullptr) return E_POINTER;
    *results = nullptr;
    // Results exist only after a Compute on this same object has succeeded.
    if (report_.failAt == FailAt::Results || !computed_) return Failed("The report has no results.");
    *results = com::MakeComObject<Results>(report_).Detach();
    return S_OK;
  }

 private:
  Report report_;
  bool computed_ = false;
};

class Component : public com::ComObject<IReportDataOpen, IReportDataCleanUp> {
 public:
  HRESULT Open(BSTR token, BSTR reportCuid, BSTR parameter1, BSTR parameter2, IReportDataReport** report) override {
    if (report == nullptr) return E_POINTER;
    *report = nullptr;
    State& s = TheState();
    Report found;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      // The open is recorded before the lookup, so unknown CUIDs and failing opens appear in
      // OpenedReports too.
      s.opened.push_back({Text(token), Text(reportCuid), Text(parameter1), Text(parameter2)});
      const auto it = s.reports.find(Text(reportCuid));
      if (it == s.reports.end()) return Failed("No such report.");
      // A copy is taken so the report object is built after the lock is released.
      found = it->second;
    }
    if (found.failAt == FailAt::Open) return Failed("The report could not be opened.");
    *report = com::MakeComObject<ReportObject>(found).Detach();
    return S_OK;
  }
  HRESULT CleanUp() override {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.cleanUps;
    return S_OK;
  }
};

// The initialiser runs during static initialisation, which registers the factory as the library
// loads.
[[maybe_unused]] const bool g_registered = [] {
  com::RegisterClassFactory(CLSID_ReportData, [](IUnknown* outer, REFIID iid, void** out) -> HRESULT {
    // Aggregation is refused; each creation makes a new Component and returns the QueryInterface
    // result for the requested interface.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    CComPtr<Component> object = com::MakeComObject<Component>();
    return object->QueryInterface(iid, out);
  });
  return true;
}();

}  // namespace

namespace testing {

void SetReport(const std::string& cuid, Report report) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.reports[cuid] = std::move(report);
}

void ClearReports() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.reports.clear();
  s.opened.clear();
}

std::vector<Opened> OpenedReports() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.opened;
}

int CleanUpCount() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.cleanUps;
}

}  // namespace testing
}  // namespace reportdata
