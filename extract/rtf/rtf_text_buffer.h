// Utf16Buffer: the growing UTF-16 text of one document, for the converter.
// Writers reserve room first and then store through a raw pointer, so the
// hot loops pay no per-character capacity check. Text handed to a TextSink
// (Flush) leaves the buffer, but positions keep counting from the
// document's start, so the converter's marks stay valid across a flush.
// The buffer is kept from document to document; Clear() forgets its text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "extract/rtf/rtf_converter.h"

namespace plinthor::rtf {

inline bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

class Utf16Buffer {
public:
    char16_t* Reserve(std::size_t n) {
        if (capacity_ - size_ < n) Grow(n);
        return data_.get() + size_;
    }
    void Commit(std::size_t n) { size_ += n; }
    void Put(char16_t u) {
        if (size_ == capacity_) Grow(1);
        data_[size_++] = u;
    }
    std::size_t Size() const { return flushed_ + size_; }
    std::size_t Flushed() const { return flushed_; }
    std::size_t Held() const { return size_; }
    char16_t At(std::size_t i) const { return data_[i - flushed_]; }
    // The last unit, handed over or not; 0 when there is none.
    char16_t Last() const { return size_ ? data_[size_ - 1] : lastFlushed_; }
    // Text already handed over cannot be taken back.
    void Truncate(std::size_t n) { size_ = n > flushed_ ? n - flushed_ : 0; }
    void Clear() {
        size_ = flushed_ = 0;
        lastFlushed_ = 0;
    }
    // The units held, valid until the buffer next changes.
    std::u16string_view View() const { return {data_.get(), size_}; }
    // Hands the units before position `upTo` to `sink` in pieces of at most
    // `pieceUnits` (at least 2), never cutting a surrogate pair, and keeps
    // the rest.
    void Flush(std::size_t upTo, std::size_t pieceUnits, TextSink& sink) {
        const char16_t* p = data_.get();
        std::size_t n = upTo - flushed_;
        if (n == 0) return;
        lastFlushed_ = p[n - 1];
        while (n > 0) {
            std::size_t k = std::min(n, pieceUnits);
            if (k < n && IsHighSurrogate(p[k - 1])) --k;
            sink.Append(std::u16string_view(p, k));
            p += k;
            n -= k;
        }
        size_ -= upTo - flushed_;
        std::memmove(data_.get(), p, size_ * sizeof(char16_t));
        flushed_ = upTo;
    }
    // Gives memory back after an unusually large document, and forgets the
    // text.
    void Trim(std::size_t keep) {
        if (capacity_ > keep) {
            data_.reset();
            capacity_ = 0;
        }
        Clear();
    }

private:
    void Grow(std::size_t n) {
        std::size_t cap = std::max<std::size_t>(capacity_ * 2, 4096);
        while (cap - size_ < n) cap *= 2;
        std::unique_ptr<char16_t[]> bigger(new char16_t[cap]);
        if (size_) std::memcpy(bigger.get(), data_.get(), size_ * sizeof(char16_t));
        data_ = std::move(bigger);
        capacity_ = cap;
    }

    std::unique_ptr<char16_t[]> data_;
    std::size_t size_ = 0;      // units held
    std::size_t capacity_ = 0;
    std::size_t flushed_ = 0;   // units handed over: the position of data_[0]
    char16_t lastFlushed_ = 0;
};

}  // namespace plinthor::rtf
