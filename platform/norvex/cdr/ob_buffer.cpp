#include "norvex/cdr/ob_buffer.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

unsigned char* AlignUp8(unsigned char* p) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(p);
  return p + ((8 - (address & 7)) & 7);
}

}  // namespace

OBBuffer::OBBuffer() noexcept : data_(nullptr), length_(0), capacity_(0) {}

OBBuffer::OBBuffer(CORBA_ULong length)
    : raw_(new unsigned char[static_cast<size_t>(length) + 7]()),
      data_(AlignUp8(raw_.get())),
      length_(length),
      capacity_(static_cast<size_t>(length) + 7 - static_cast<size_t>(data_ - raw_.get())) {}

OBBuffer::OBBuffer(OBBuffer&& other) noexcept
    : raw_(std::move(other.raw_)), data_(other.data_), length_(other.length_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.length_ = 0;
  other.capacity_ = 0;
}

OBBuffer& OBBuffer::operator=(OBBuffer&& other) noexcept {
  if (this != &other) {
    raw_ = std::move(other.raw_);
    data_ = other.data_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
  }
  return *this;
}

OBBuffer::~OBBuffer() = default;

void OBBuffer::resize(CORBA_ULong newLength) { setLength(newLength, true); }

void OBBuffer::resizeForOverwrite(CORBA_ULong newLength) { setLength(newLength, false); }

void OBBuffer::setLength(CORBA_ULong newLength, bool zeroAdded) {
  if (newLength > capacity_) {
    // Fragments arrive one by one: grow geometrically so reassembly stays linear.
    size_t wanted = static_cast<size_t>(newLength);
    if (wanted < capacity_ * 2) wanted = capacity_ * 2;
    // Only the kept bytes are copied; the spare capacity past the new length
    // is zeroed, if need be, when a later resize reaches it.
    std::unique_ptr<unsigned char[]> grown(new unsigned char[wanted + 7]);
    unsigned char* grownData = AlignUp8(grown.get());
    if (length_ != 0) std::memcpy(grownData, data_, length_);
    capacity_ = wanted + 7 - static_cast<size_t>(grownData - grown.get());
    raw_ = std::move(grown);
    data_ = grownData;
  }
  if (zeroAdded && newLength > length_) std::memset(data_ + length_, 0, newLength - length_);
  length_ = newLength;
}

void OBBuffer::free() noexcept {
  raw_.reset();
  data_ = nullptr;
  length_ = 0;
  capacity_ = 0;
}
