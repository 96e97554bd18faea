// SIArray<T>: the base library's resizable array, a value type.
//
// Growing adds default-constructed elements (empty strings for
// SIArray<SWCharString>); element access is bounds-checked and throws
// std::out_of_range, so a bad index never reads or writes past the end.
#ifndef QUASTELW_SIARRAY_H
#define QUASTELW_SIARRAY_H

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {

template <class T>
class SIArray {
 public:
  SIArray() = default;
  explicit SIArray(std::size_t size) : items_(size) {}
  SIArray(std::initializer_list<T> items) : items_(items) {}

  std::size_t size() const noexcept { return items_.size(); }
  bool isEmpty() const noexcept { return items_.empty(); }
  void resize(std::size_t size) { items_.resize(size); }
  void clear() noexcept { items_.clear(); }
  void add(T item) { items_.push_back(std::move(item)); }

  T& operator[](std::size_t i) { return items_.at(i); }
  const T& operator[](std::size_t i) const { return items_.at(i); }

  typename std::vector<T>::iterator begin() noexcept { return items_.begin(); }
  typename std::vector<T>::iterator end() noexcept { return items_.end(); }
  typename std::vector<T>::const_iterator begin() const noexcept { return items_.begin(); }
  typename std::vector<T>::const_iterator end() const noexcept { return items_.end(); }

  friend bool operator==(const SIArray& a, const SIArray& b) { return a.items_ == b.items_; }
  friend bool operator!=(const SIArray& a, const SIArray& b) { return a.items_ != b.items_; }

 private:
  std::vector<T> items_;
};

}  // namespace QUASTEL_NS

#endif  // QUASTELW_SIARRAY_H
