// Test-only controls of the export-list writer (export_list.cpp). Library
// code never calls these.
#ifndef TESSARAN_DASHBOARDS_EXPORT_LIST_TEST_HOOKS_H
#define TESSARAN_DASHBOARDS_EXPORT_LIST_TEST_HOOKS_H

namespace dashboards_test {

// The call that links a complete export list to a numbered name, with
// linkat's signature and error reporting (-1 and errno), so that a test can
// play a file system that keeps no second name for a file. Null puts linkat
// back; returns the call it replaces. Process-wide.
using ExportListLink = int (*)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
ExportListLink SetExportListLink(ExportListLink link);

}  // namespace dashboards_test

#endif  // TESSARAN_DASHBOARDS_EXPORT_LIST_TEST_HOOKS_H
