// CSResultSet (32-bit line): one SQL statement run on a universe's
// connection through the platform's connection server, read row by row.
//
//   CSResultSet::InitializeJobFactory();            // once per process
//   CSResultSet rs(connection, sql);
//   if (rs.GetStatus() == CS_EXECUTED)
//     while (rs.Next()) rs.GetFieldValue(0, text, isNull, err, true);
//   CSResultSet::unInitializeJobFactory();          // once, at shutdown
//
// InitializeJobFactory creates the process's job factory once (false, logged,
// when creation failed; the next call tries again). unInitializeJobFactory
// releases it for good: result sets built afterwards end with status
// CS_JOB_FAILED. Not while any thread builds or uses a result set.
//
// Construction creates the job, describes and executes the statement; every
// failure shows in GetStatus (only a failed creation of the job factory
// throws, ZORezir::Izq::NotFound). GetFieldValue: 0 ok, 1 failure (err holds
// the reason), 2 not on a row, 3 index out of range, 4 wrong type. Next is
// false at the end of the rows, and also when a batch of rows cannot be
// fetched: GetStatus then says CS_FETCH_FAILED, not CS_FETCHING. A result
// set is used by one thread at a time. The SQL text is logged (as text); the
// connection's user and password never are.
#ifndef TESSARAN_CS_RESULT_SET_H
#define TESSARAN_CS_RESULT_SET_H

#ifdef TESSARAN_LINE32

#include <map>
#include <memory>

#include "lqtools/date.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"
#include "tessaran/unv_connection.h"

enum CS_Status {
  CS_INITIAL = 0,
  CS_JOB_FAILED = 2,
  CS_DESCRIBE_FAILED = 3,
  CS_EXECUTING = 4,
  CS_EXECUTED = 5,
  CS_FETCHING = 6,
  CS_FETCH_FAILED = 7,  // a batch of rows could not be fetched: Next gave false before the end
};

enum CS_MappedType {
  CS_STRING = 0,
  CS_INTEGER = 1,
  CS_DOUBLE = 2,
  CS_DATE = 3,
  CS_TIME = 4,
  CS_DATETIME = 5,
  CS_OTHER = 6,
};

class CSResultSetImpl;

class TESSARAN_API CSResultSet {
 public:
  CSResultSet(const UnvConnection& connection, const zq_utf8string& sql);
  CSResultSet(const UnvConnection& connection, const zq_utf8string& sql,
              std::map<unsigned short, CS_MappedType>& columnTypes);
  ~CSResultSet();
  CSResultSet(const CSResultSet&) = delete;
  CSResultSet& operator=(const CSResultSet&) = delete;

  CS_Status GetStatus();
  void GetStatusError(const zq_utf8string& locale, zq_utf8string& out);
  int GetFieldCount();  // always -1
  int GetDescriptionSet(std::map<unsigned short, CS_MappedType>& columns, zq_utf8string& err);
  bool Next();
  int GetFieldValue(unsigned short index, zq_utf8string& value, bool& isNull, zq_utf8string& err, bool trim);
  int GetFieldValue(unsigned short index, int& value, bool& isNull, zq_utf8string& err);
  int GetFieldValue(unsigned short index, double& value, bool& isNull, zq_utf8string& err);
  int GetFieldValue(unsigned short index, CDateEx& value, bool& isNull, zq_utf8string& err);

  static bool InitializeJobFactory();
  static void unInitializeJobFactory();

 private:
  std::unique_ptr<CSResultSetImpl> impl;
};

#endif  // TESSARAN_LINE32

#endif  // TESSARAN_CS_RESULT_SET_H
