// The connection server's client types (namespace ConnectionServer): errors,
// column descriptions, property sets, fields, rows, record sets and result
// sets.
//
// Fetch types (CType): 3 text, 12 long (32-bit), 16 double, 20 time,
// 21 date, 22 timestamp. A field holds its value in its column's fetch type,
// converted by the driver; a value that could not be converted is kept as
// an error that the read raises. Reads of another type than the field's
// raise Error as well.
#ifndef CSEX_BRENQUIL_H
#define CSEX_BRENQUIL_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ConnectionServer {

using CType = int32_t;
constexpr CType CT_TEXT = 3;
constexpr CType CT_LONG = 12;
constexpr CType CT_DOUBLE = 16;
constexpr CType CT_TIME = 20;
constexpr CType CT_DATE = 21;
constexpr CType CT_TIMESTAMP = 22;

// Every failure of the connection server: a kind ("SQL", "Authentication",
// "Conversion", ...) and a message.
class Error : public std::exception {
 public:
  Error(std::string type, std::string message);
  const std::string& GetType() const noexcept { return type_; }
  const std::string& GetText() const noexcept { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string type_;
  std::string message_;
  std::string what_;
};

struct Date {
  int16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
};
struct Time {
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
};
struct Timestamp {
  int16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint32_t fraction = 0;  // nanoseconds
};

// One result column: the type the database reported (the driver's own
// numbering), the fetch type and the buffer size. ComputeSize sets the size
// the fetch type needs; a text column keeps its size (its longest text), at
// least 64 bytes when the database reported a number or date type.
class ColumnDescription {
 public:
  ColumnDescription() = default;
  ColumnDescription(CType fetchType, std::size_t size) : fetchType_(fetchType), size_(size) {}

  const std::string& GetName() const noexcept { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int32_t GetReportedType() const noexcept { return reportedType_; }
  void SetReportedType(int32_t type) noexcept { reportedType_ = type; }
  CType GetCType() const noexcept { return fetchType_; }
  void SetCType(CType type) noexcept { fetchType_ = type; }
  std::size_t GetSize() const noexcept { return size_; }
  void ComputeSize();

 private:
  std::string name_;
  int32_t reportedType_ = 0;
  CType fetchType_ = CT_TEXT;
  std::size_t size_ = 0;
};

class DescriptionSet {
 public:
  std::size_t GetCount() const noexcept { return columns_.size(); }
  ColumnDescription& operator[](std::size_t i) { return columns_.at(i); }
  const ColumnDescription& operator[](std::size_t i) const { return columns_.at(i); }
  void Add(ColumnDescription column) { columns_.push_back(std::move(column)); }
  void Clear() noexcept { columns_.clear(); }

 private:
  std::vector<ColumnDescription> columns_;
};

class PropertySet {
 public:
  static const char* const AUTHENTICATION_MODE;
  static const char* const USER;
  static const char* const PASSWORD;
  static const char* const FETCH_SIZE;

  // 0 for a property that is absent or not a number.
  int32_t GetSInt32Property(const std::string& key) const;
  std::string GetStringProperty(const std::string& key) const;
  bool HasProperty(const std::string& key) const { return values_.count(key) != 0; }
  void SetStringProperty(const std::string& key, const std::string& value) { values_[key] = value; }
  void SetSInt32Property(const std::string& key, int32_t value) { values_[key] = std::to_string(value); }

  // Free text handed to the driver with the properties.
  std::string text;

 private:
  std::map<std::string, std::string> values_;
};

class JobPropertySet : public PropertySet {};

// One value of a row, in its column's fetch type.
class Field {
 public:
  bool IsNull() const noexcept { return null_; }
  CType GetCType() const noexcept { return type_; }
  void Value(std::string& out) const;
  void Value(int32_t& out) const;
  void Value(double& out) const;
  void Value(Date& out) const;
  void Value(Time& out) const;
  void Value(Timestamp& out) const;

  // Drivers fill fields with these.
  void SetNull(CType type);
  void SetText(const char* text, std::size_t length);
  void SetLong(int32_t value);
  void SetDouble(double value);
  void SetDate(const Date& value);
  void SetTime(const Time& value);
  void SetTimestamp(const Timestamp& value);
  void SetConversionError(CType type, std::string message);

 private:
  void check(CType wanted) const;

  CType type_ = CT_TEXT;
  bool null_ = true;
  bool bad_ = false;
  std::string text_;  // the text, or the conversion error
  union {
    int32_t l;
    double d;
    Date date;
    Time time;
    Timestamp ts;
  } v_{};
};

using Row = std::vector<Field>;

class RecordSet;

// What a record set fetches its batches through.
class GenericJob {
 public:
  virtual ~GenericJob() = default;
  // Refills `batch` (rows [0, returned count)); 0 at the end.
  virtual std::size_t fetch(std::vector<Row>& batch) = 0;
  // Gives up the rest of the rows.
  virtual void AbortFetching() = 0;
};

// The batch of rows a result set holds now.
class RecordSet {
 public:
  std::size_t GetRowCount() const noexcept { return count_; }
  // Throws std::out_of_range past the rows of the batch (a cursor misuse,
  // not a server error).
  const Row& GetRow(std::size_t index) const;
  // Replaces the batch with the next rows; an empty batch at the end.
  void fetchNext();

  // Drivers: the job the batches come from, and the first batch.
  void Attach(std::shared_ptr<GenericJob> job);
  bool IsAttached() const noexcept { return job_ != nullptr; }
  void AbortFetching();

 private:
  std::shared_ptr<GenericJob> job_;
  std::vector<Row> batch_;
  std::size_t count_ = 0;
  bool done_ = false;
};

// The rows of one execution, over the description set it was made with.
// Destroying it aborts an unfinished fetch (errors of the abort ignored).
class ResultSet {
 public:
  explicit ResultSet(const DescriptionSet& description) : description_(description) {}
  ~ResultSet();
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;

  const DescriptionSet& GetDescriptionSet() const noexcept { return description_; }
  RecordSet& GetRecordSet() noexcept { return records_; }

 private:
  DescriptionSet description_;
  RecordSet records_;
};

}  // namespace ConnectionServer

#endif  // CSEX_BRENQUIL_H
