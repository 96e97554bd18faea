#include "norvex/cdr/ob_buffer.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

unsigned char* AlignUp8(unsigned char* p) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(p);
  return p + ((8 - (address & 7)) & 7);
}

// Smaller blocks come cheaply from the allocator; larger ones than the bound
// are not worth pinning to a thread between calls.
constexpr size_t kSpareMinimum = 256 * 1024;
constexpr size_t kSpareMaximum = 64 * 1024 * 1024;

// One thread's kept block. A buffer destroyed while the thread itself ends
// (after the spare is gone) simply frees its storage.
struct Spare {
  std::unique_ptr<unsigned char[]> block;
  size_t size = 0;
  ~Spare() { gone = true; }
  static thread_local bool gone;
};
thread_local bool Spare::gone = false;
thread_local Spare t_spare;

// A block of at least `size` raw bytes: the thread's spare when large enough.
std::unique_ptr<unsigned char[]> TakeBlock(size_t size, size_t& got) {
  if (!Spare::gone && t_spare.block && t_spare.size >= size) {
    got = t_spare.size;
    t_spare.size = 0;
    return std::move(t_spare.block);
  }
  got = size;
  return std::unique_ptr<unsigned char[]>(new unsigned char[size]);
}

void KeepBlock(std::unique_ptr<unsigned char[]> block, size_t size) noexcept {
  if (!block || size < kSpareMinimum || size > kSpareMaximum || Spare::gone) return;
  if (t_spare.block && t_spare.size >= size) return;  // the kept one serves more
  t_spare.block = std::move(block);
  t_spare.size = size;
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
    releaseStorage();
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

OBBuffer::~OBBuffer() { releaseStorage(); }

void OBBuffer::resize(CORBA_ULong newLength) { setLength(newLength, true); }

void OBBuffer::resizeForOverwrite(CORBA_ULong newLength) { setLength(newLength, false); }

void OBBuffer::setLength(CORBA_ULong newLength, bool zeroAdded) {
  if (newLength > capacity_) {
    // Fragments arrive one by one: grow geometrically so reassembly stays linear.
    size_t wanted = static_cast<size_t>(newLength);
    if (wanted < capacity_ * 2) wanted = capacity_ * 2;
    // Only the kept bytes are copied; the spare capacity past the new length
    // is zeroed, if need be, when a later resize reaches it.
    size_t grownSize = 0;
    std::unique_ptr<unsigned char[]> grown = TakeBlock(wanted + 7, grownSize);
    unsigned char* grownData = AlignUp8(grown.get());
    if (length_ != 0) std::memcpy(grownData, data_, length_);
    const CORBA_ULong kept = length_;
    releaseStorage();
    capacity_ = grownSize - static_cast<size_t>(grownData - grown.get());
    raw_ = std::move(grown);
    data_ = grownData;
    length_ = kept;
  }
  if (zeroAdded && newLength > length_) std::memset(data_ + length_, 0, newLength - length_);
  length_ = newLength;
}

void OBBuffer::free() noexcept { releaseStorage(); }

void OBBuffer::releaseStorage() noexcept {
  const size_t rawSize = raw_ ? capacity_ + static_cast<size_t>(data_ - raw_.get()) : 0;
  KeepBlock(std::move(raw_), rawSize);
  raw_.reset();
  data_ = nullptr;
  length_ = 0;
  capacity_ = 0;
}
