// The report-data component (32-bit line): COM class
// {0A7F8FE5-40DD-435C-8713-CD0DE34395AA}, registered with the COM run time
// when this library loads. Interfaces: IReportDataOpen (Open(token, report
// CUID, parameter 1, parameter 2) -> report), IReportDataCleanUp (CleanUp()),
// and the report's IReportDataReport (Compute, get_Results) and
// IReportDataResults (get_Item(index) -> VARIANT).
//
// What a report gives is configured per CUID (reportdata::testing): its first
// value, or a failing step. Every open is recorded (token and CUID), and
// clean-ups are counted. A failing step returns E_FAIL with an error object.
#ifndef REPORTDATA_REPORT_DATA_H
#define REPORTDATA_REPORT_DATA_H

#include <string>
#include <vector>

#include "com/com.h"

class IReportDataResults : public IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{6B1E7D52-0C1A-4A55-9E2B-7A5D3C1F0E11}");
  virtual HRESULT get_Item(LONG index, VARIANT* value) = 0;

 protected:
  ~IReportDataResults() = default;
};

class IReportDataReport : public IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{8F2C4A10-5D3B-4E6F-A1B2-C3D4E5F60718}");
  virtual HRESULT Compute() = 0;
  virtual HRESULT get_Results(IReportDataResults** results) = 0;

 protected:
  ~IReportDataReport() = default;
};

class IReportDataOpen : public IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{147A8A4E-9228-4A6C-8CDF-3BC550652BBB}");
  virtual HRESULT Open(BSTR token, BSTR reportCuid, BSTR parameter1, BSTR parameter2, IReportDataReport** report) = 0;

 protected:
  ~IReportDataOpen() = default;
};

class IReportDataCleanUp : public IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{C2931AC9-62D9-4A8C-9A00-C6C5EA963519}");
  virtual HRESULT CleanUp() = 0;

 protected:
  ~IReportDataCleanUp() = default;
};

inline constexpr CLSID CLSID_ReportData = com::MakeGuid("{0A7F8FE5-40DD-435C-8713-CD0DE34395AA}");

namespace reportdata {
namespace testing {

enum class FailAt { Nothing, Open, Compute, Results, Item };

struct Report {
  // The first value: "empty", a number, or a text.
  enum class Kind { Empty, Number, Text } kind = Kind::Number;
  double number = 0;
  std::string text;
  FailAt failAt = FailAt::Nothing;
};

void SetReport(const std::string& cuid, Report report);
void ClearReports();

struct Opened {
  std::string token, cuid, parameter1, parameter2;
};
std::vector<Opened> OpenedReports();
int CleanUpCount();

}  // namespace testing
}  // namespace reportdata

#endif  // REPORTDATA_REPORT_DATA_H
