#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// A growable list of 32-bit ids that keeps up to InlineCount ids inside the
// record itself. Meshes of millions of elements hold several lists per vertex,
// edge, face and element; most of them stay short, so an inline buffer saves a
// heap block per list, and a 4-byte header with 4-byte alignment keeps the
// records small. A list that outgrows its buffer moves to a heap block whose
// first word holds the block's capacity.
template <int InlineCount>
class IdList {
  static_assert(InlineCount >= 2, "the inline buffer must hold a heap pointer");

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

  uint32_t size() const { return sizeAndFlag_ & SizeMask; }
  bool empty() const { return size() == 0; }
  int32_t* data() { return OnHeap() ? HeapBlock() + 1 : inline_; }
  const int32_t* data() const { return OnHeap() ? HeapBlock() + 1 : inline_; }
  int32_t* begin() { return data(); }
  int32_t* end() { return data() + size(); }
  const int32_t* begin() const { return data(); }
  const int32_t* end() const { return data() + size(); }
  int32_t& operator[](uint32_t i) { return data()[i]; }
  int32_t operator[](uint32_t i) const { return data()[i]; }

  void push_back(int32_t id) {
    const uint32_t count = size();
    if (count == Capacity()) Grow(2 * count);
    data()[count] = id;
    ++sizeAndFlag_;
  }
  // Exact capacity, so a list whose final length is known costs no more.
  void reserve(uint32_t count) {
    if (count > Capacity()) Grow(count);
  }
  void clear() { sizeAndFlag_ &= HeapFlag; }
  // Shortens the list to its first count ids.
  void truncate(uint32_t count) {
    if (count < size()) sizeAndFlag_ = (sizeAndFlag_ & HeapFlag) | count;
  }

  friend bool operator==(const IdList& a, const IdList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  static constexpr uint32_t HeapFlag = uint32_t{1} << 31;
  static constexpr uint32_t SizeMask = HeapFlag - 1;

  bool OnHeap() const { return (sizeAndFlag_ & HeapFlag) != 0; }
  int32_t* HeapBlock() const {
    int32_t* block;
    std::memcpy(&block, inline_, sizeof block);
    return block;
  }
  uint32_t Capacity() const { return OnHeap() ? static_cast<uint32_t>(HeapBlock()[0]) : InlineCount; }

  void Grow(uint32_t newCapacity) {
    auto* block = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (size_t{newCapacity} + 1)));
    if (block == nullptr) throw std::bad_alloc();
    block[0] = static_cast<int32_t>(newCapacity);
    const uint32_t count = size();
    std::memcpy(block + 1, data(), sizeof(int32_t) * count);
    Release();
    std::memcpy(inline_, &block, sizeof block);
    sizeAndFlag_ = HeapFlag | count;
  }
  void Release() {
    if (OnHeap()) std::free(HeapBlock());
    sizeAndFlag_ = 0;
  }
  void Assign(const IdList& other) {
    reserve(other.size());
    std::memcpy(data(), other.data(), sizeof(int32_t) * other.size());
    sizeAndFlag_ = (sizeAndFlag_ & HeapFlag) | other.size();
  }
  void Take(IdList& other) {
    sizeAndFlag_ = other.sizeAndFlag_;
    std::memcpy(inline_, other.inline_, sizeof inline_);
    other.sizeAndFlag_ = 0;
  }

  uint32_t sizeAndFlag_ = 0;   // the number of ids, and whether they are on the heap
  int32_t inline_[InlineCount]{};  // the ids, or the heap block's address
};
