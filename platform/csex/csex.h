// csEX: the connection-server component of the 32-bit line and its client
// types. Built on the 32-bit line only; the only place SQLite is linked.
//
// ConnectionServer types (brenquil.h)
//   Error{type, message}; CType fetch types (3, 12, 16, 20, 21, 22);
//   ColumnDescription(CType, size) with ComputeSize and the reported type;
//   DescriptionSet; PropertySet/JobPropertySet (AUTHENTICATION_MODE, USER,
//   PASSWORD, FETCH_SIZE; GetSInt32Property, SetStringProperty, text);
//   Field (Value for text, 32-bit long, double, Date, Time, Timestamp; null
//   flag; a value that did not convert raises Error when read); RecordSet
//   (one batch of rows, fetchNext; reads past the batch raise
//   std::out_of_range);
//   ResultSet (over a description set; its end aborts an unfinished fetch);
//   GenericJob (what batches are fetched through; AbortFetching).
//
// Component interfaces (cs_interfaces.h)
//   "csEX" is registered for izq_CoCreateInstance when the library loads; it
//   answers "ICS_ENVIRONMENT" (lookupDriver) and "ICS_JOBFACTORY"
//   (createJob). A job answers "ICS_JOB_RESULTSET" (describe; execute -> 0,
//   or 3 when the statement cannot run).
//
// Drivers
//   "SQLite"/"3": jobSpec a database file or URI opened read-only; property
//   FETCH_SIZE (rows per batch, 100 by default); EXPECT_USER/EXPECT_PASSWORD
//   emulate the database's logon (Error "Authentication" "login failed").
//   Reported types: INT 10, REAL/DOUBLE/FLOAT 15, NUMERIC/DECIMAL 14, DATE 18,
//   TIME 17, DATETIME/TIMESTAMP 19, CLOB/LONGTEXT 2, other 1; an expression
//   column reports by its first value (integer 10, real 15, else 1). One
//   statement per call.
//   "Scripted"/"1": see testing.h.
#ifndef CSEX_CSEX_H
#define CSEX_CSEX_H

#include "csex/brenquil.h"
#include "csex/cs_interfaces.h"

#endif  // CSEX_CSEX_H
