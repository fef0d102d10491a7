#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// A growable list of 32-bit ids that keeps up to InlineCount ids inside the
// record itself. Meshes of millions of elements hold several lists per vertex,
// edge, face and element; most of them stay short, so an inline buffer saves a
// heap block (and its allocator overhead) per list.
template <int InlineCount>
class IdList {
  static_assert(InlineCount >= 2, "the inline buffer must be at least a pointer wide");

 public:
  IdList() = default;
  IdList(const IdList& other) { Assign(other); }
  IdList(IdList&& other) noexcept { Take(other); }
  IdList& operator=(const IdList& other) {
    if (this != &other) {
      clear();
      Assign(other);
    }
    return *this;
  }
  IdList& operator=(IdList&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  ~IdList() { Release(); }

  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int32_t* data() { return IsInline() ? storage_.inlineIds : storage_.heapIds; }
  const int32_t* data() const { return IsInline() ? storage_.inlineIds : storage_.heapIds; }
  int32_t* begin() { return data(); }
  int32_t* end() { return data() + size_; }
  const int32_t* begin() const { return data(); }
  const int32_t* end() const { return data() + size_; }
  int32_t& operator[](uint32_t i) { return data()[i]; }
  int32_t operator[](uint32_t i) const { return data()[i]; }

  void push_back(int32_t id) {
    if (size_ == capacity_) Grow(capacity_ * 2);
    data()[size_++] = id;
  }
  // Exact capacity, so a list whose final length is known costs no more.
  void reserve(uint32_t count) {
    if (count > capacity_) Grow(count);
  }
  void clear() { size_ = 0; }
  // Shortens the list to its first count ids.
  void truncate(uint32_t count) { size_ = std::min(size_, count); }

  friend bool operator==(const IdList& a, const IdList& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  bool IsInline() const { return capacity_ == InlineCount; }

  void Grow(uint32_t newCapacity) {
    auto* ids = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * newCapacity));
    if (ids == nullptr) throw std::bad_alloc();
    std::memcpy(ids, data(), sizeof(int32_t) * size_);
    Release();
    storage_.heapIds = ids;
    capacity_ = newCapacity;
  }
  void Release() {
    if (!IsInline()) std::free(storage_.heapIds);
    capacity_ = InlineCount;
  }
  void Assign(const IdList& other) {
    reserve(other.size_);
    std::memcpy(data(), other.data(), sizeof(int32_t) * other.size_);
    size_ = other.size_;
  }
  void Take(IdList& other) {
    size_ = other.size_;
    capacity_ = other.capacity_;
    storage_ = other.storage_;
    other.size_ = 0;
    other.capacity_ = InlineCount;
  }

  uint32_t size_ = 0;
  uint32_t capacity_ = InlineCount;
  union Storage {
    int32_t inlineIds[InlineCount];
    int32_t* heapIds;
  } storage_{};
};
