// PodArray: a growing array of plain values (trivially copyable) kept in one
// block from malloc. Growth goes through realloc, which moves a large
// block's pages instead of copying its bytes, so an array of ten million
// entries grows without the pause a std::vector's copy would cost.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace plinthor::platform {

template <class T>
class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    ~PodArray() { std::free(data_); }
    PodArray(const PodArray&) = delete;
    PodArray& operator=(const PodArray&) = delete;
    PodArray(PodArray&& other) noexcept { *this = std::move(other); }
    PodArray& operator=(PodArray&& other) noexcept {
        if (this != &other) {
            std::free(data_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    void push_back(const T& value) {
        if (size_ == capacity_) Reserve(std::max<std::size_t>(capacity_ + capacity_ / 2, 256));
        data_[size_++] = value;
    }
    // Grows to `n` entries (new ones `value`) or shrinks to them.
    void resize(std::size_t n, const T& value = T{}) {
        if (n > capacity_) Reserve(n);
        for (std::size_t i = size_; i < n; ++i) data_[i] = value;
        size_ = n;
    }
    void erase(std::size_t i) {
        std::memmove(data_ + i, data_ + i + 1, (size_ - i - 1) * sizeof(T));
        --size_;
    }
    // Gives the block back to the system.
    void release() {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }
    void shrink_to_fit() {
        if (size_ == 0) return release();
        if (capacity_ > size_) Reallocate(size_);
    }

private:
    void Reserve(std::size_t capacity) {
        if (capacity > capacity_) Reallocate(capacity);
    }
    void Reallocate(std::size_t capacity) {
        T* grown = static_cast<T*>(std::realloc(data_, capacity * sizeof(T)));
        if (!grown) throw std::bad_alloc();
        data_ = grown;
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace plinthor::platform
