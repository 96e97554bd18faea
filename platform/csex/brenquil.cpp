/*
 * Drivers size columns with ComputeSize, fill Fields through the setters and pass a GenericJob to
 * RecordSet::Attach, which fetches the first batch at once. fetchNext pulls batches until the job
 * returns 0, after which the job is not called again. Field::Value throws Error on a wrong type, a
 * stored conversion error or null.
 */
#include "csex/brenquil.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace ConnectionServer {

Error::Error(std::string type, std::string message)
    : type_(std::move(type)), message_(std::move(message)), what_("ConnectionServer::Error " + type_ + ": " + message_) {}

void ColumnDescription::ComputeSize() {
  switch (fetchType_) {
    case CT_LONG: size_ = sizeof(int32_t); break;
    case CT_DOUBLE: size_ = sizeof(double); break;
    case CT_DATE: size_ = sizeof(Date); break;
    case CT_TIME: size_ = sizeof(Time); break;
    case CT_TIMESTAMP: size_ = sizeof(Timestamp); break;
    default:
      // A number or date column read as text needs room for its longest
      // text, whatever buffer its own type had.
      if (reportedType_ >= 7 && reportedType_ <= 19 && size_ < 64) size_ = 64;
      if (size_ == 0) size_ = 255;
      break;
  }
}

const char* const PropertySet::AUTHENTICATION_MODE = "AUTHENTICATION_MODE";
const char* const PropertySet::USER = "USER";
const char* const PropertySet::PASSWORD = "PASSWORD";
const char* const PropertySet::FETCH_SIZE = "FETCH_SIZE";

int32_t PropertySet::GetSInt32Property(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end() || found->second.empty()) return 0;
  char* end = nullptr;
  // Trailing characters or a value outside int32 give 0, so "12abc" and "3000000000" both read as
  // 0.
  const long long v = std::strtoll(found->second.c_str(), &end, 10);
  if (*end != '\0' || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(v);
}

std::string PropertySet::GetStringProperty(const std::string& key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? std::string() : found->second;
}

void Field::check(CType wanted) const {
  // Type comes first, then a stored error, then null: a null CT_LONG field read as double reports
  // the type.
  if (type_ != wanted)
    throw Error("Conversion", "field of type " + std::to_string(type_) + " read as " + std::to_string(wanted));
  if (bad_) throw Error("Conversion", text_);
  if (null_) throw Error("Conversion", "null field read as a value");
}

void Field::Value(std::string& out) const {
  check(CT_TEXT);
  out = text_;
}
void Field::Value(int32_t& out) const {
  check(CT_LONG);
  out = v_.l;
}
void Field::Value(double& out) const {
  check(CT_DOUBLE);
  out = v_.d;
}
void Field::Value(Date& out) const {
  check(CT_DATE);
  out = v_.date;
}
void Field::Value(Time& out) const {
  check(CT_TIME);
  out = v_.time;
}
void Field::Value(Timestamp& out) const {
  check(CT_TIMESTAMP);
  out = v_.ts;
}

void Field::SetNull(CType type) {
  type_ = type;
  null_ = true;
  bad_ = false;
}
void Field::SetText(const char* text, std::size_t length) {
  type_ = CT_TEXT;
  null_ = bad_ = false;
  text_.assign(text, length);
}
void Field::SetLong(int32_t value) {
  type_ = CT_LONG;
  null_ = bad_ = false;
  v_.l = value;
}
void Field::SetDouble(double value) {
  type_ = CT_DOUBLE;
  null_ = bad_ = false;
  v_.d = value;
}
void Field::SetDate(const Date& value) {
  type_ = CT_DATE;
  null_ = bad_ = false;
  v_.date = value;
}
void Field::SetTime(const Time& value) {
  type_ = CT_TIME;
  null_ = bad_ = false;
  v_.time = value;
}
void Field::SetTimestamp(const Timestamp& value) {
  type_ = CT_TIMESTAMP;
  null_ = bad_ = false;
  v_.ts = value;
}
void Field::SetConversionError(CType type, std::string message) {
  type_ = type;
  null_ = false;
  bad_ = true;
  text_ = std::move(message);
}

const Row& RecordSet::GetRow(std::size_t index) const {
  // Bounded by count_, since batch_ may hold more rows than the current batch.
  if (index >= count_) throw std::out_of_range("no row " + std::to_string(index) + " in the current batch");
  return batch_[index];
}

void RecordSet::Attach(std::shared_ptr<GenericJob> job) {
  job_ = std::move(job);
  done_ = false;
  count_ = 0;
  fetchNext();
}

void RecordSet::fetchNext() {
  if (!job_ || done_) {
    count_ = 0;
    return;
  }
  // Zeroed before the job runs, so if fetch throws, no rows of the old batch stay readable.
  count_ = 0;
  count_ = job_->fetch(batch_);
  if (count_ == 0) done_ = true;
}

void RecordSet::AbortFetching() {
  if (job_ && !done_) {
    // done_ is set first, so an abort that throws is not retried and later fetchNext calls give an
    // empty batch.
    done_ = true;
    job_->AbortFetching();
  }
}

ResultSet::~ResultSet() {
  // A destructor is noexcept by default, so an escaping exception would end the program.
  try {
    records_.AbortFetching();
  } catch (...) {
    // An abort that fails leaves nothing to undo.
  }
}

}  // namespace ConnectionServer
