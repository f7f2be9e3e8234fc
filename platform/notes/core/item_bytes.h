// Internal: the stored bytes of one item (type word and value), kept inside the item when they
// are short, as most are: a number, a time, a text of a word or two. A database of a million
// notes holds millions of items; one heap block for each of their values would cost a call to
// the allocator per item at load and a quarter of the database's memory in block headers.
// A loaded note's longer values are in its database's arena. The interface is the part of
// std::vector<uint8_t> the core uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include "note_arena.h"

namespace notescore::detail {

class ItemBytes {
public:
    // The bytes held without a heap block: 24, so that these take 32 bytes and an item, with
    // its name, 40 (on a 64-bit build).
    static constexpr std::size_t kInline = 24;

    ItemBytes() = default;
    ItemBytes(const uint8_t* data, std::size_t size) { assign(data, data + size); }
    ItemBytes(const std::vector<uint8_t>& bytes) { assign(bytes.data(), bytes.data() + bytes.size()); }
    ItemBytes(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.end()); }
    ItemBytes(const ItemBytes& other) { assign(other.begin(), other.end()); }
    // A copy of other whose bytes, when they do not fit inside, are in room of the arena,
    // which outlives it.
    ItemBytes(NoteArena& arena, const ItemBytes& other) {
        if (other.size_ <= kInline) {
            // The whole inline room at once, a copy of fixed size: other's room is never
            // smaller (its heap room is always larger).
            std::memcpy(inline_, other.data(), kInline);
        } else {
            heap_ = static_cast<uint8_t*>(arena.Allocate(other.size_, 1));
            std::memcpy(heap_, other.data(), other.size_);
            capacity_ = other.size_ | kBorrowed;
        }
        size_ = other.size_;
    }
    ItemBytes(ItemBytes&& other) noexcept { Take(other); }
    ItemBytes& operator=(const ItemBytes& other) {
        if (this != &other) {
            assign(other.begin(), other.end());
        }
        return *this;
    }
    ItemBytes& operator=(ItemBytes&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    ItemBytes& operator=(const std::vector<uint8_t>& bytes) {
        assign(bytes.data(), bytes.data() + bytes.size());
        return *this;
    }
    ~ItemBytes() { Release(); }

    // For the host-side calls that take a byte vector.
    operator std::vector<uint8_t>() const { return std::vector<uint8_t>(begin(), end()); }

    uint8_t* data() { return OnHeap() ? heap_ : inline_; }
    const uint8_t* data() const { return OnHeap() ? heap_ : inline_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size_; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size_; }
    uint8_t& operator[](std::size_t i) { return data()[i]; }
    const uint8_t& operator[](std::size_t i) const { return data()[i]; }

    void clear() { size_ = 0; }
    // New bytes beyond the old size are zero.
    void resize(std::size_t size) {
        Reserve(size);
        if (size > size_) {
            std::memset(data() + size_, 0, size - size_);
        }
        size_ = static_cast<uint32_t>(size);
    }
    void assign(const uint8_t* first, const uint8_t* last) {
        auto size = static_cast<std::size_t>(last - first);
        size_ = 0;  // nothing to keep when the room grows
        Reserve(size);
        if (size != 0) {
            std::memmove(data(), first, size);
        }
        size_ = static_cast<uint32_t>(size);
    }

    friend bool operator==(const ItemBytes& a, const ItemBytes& b) { return Equal(a, b.data(), b.size()); }
    friend bool operator==(const ItemBytes& a, const std::vector<uint8_t>& b) { return Equal(a, b.data(), b.size()); }
    friend bool operator==(const std::vector<uint8_t>& a, const ItemBytes& b) { return Equal(b, a.data(), a.size()); }

private:
    // Set in capacity_ when the bytes are in an arena's room: never freed here.
    static constexpr uint32_t kBorrowed = 0x80000000u;

    bool OnHeap() const { return capacity_ > kInline; }  // or in an arena
    std::size_t Room() const { return capacity_ & ~kBorrowed; }
    static bool Equal(const ItemBytes& a, const uint8_t* b, std::size_t size) {
        return a.size() == size && (size == 0 || std::memcmp(a.data(), b, size) == 0);
    }
    void Reserve(std::size_t size) {
        if (size <= Room()) {
            return;
        }
        auto* grown = static_cast<uint8_t*>(std::malloc(size));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        if (size_ != 0) {
            std::memcpy(grown, data(), size_);
        }
        Release();
        heap_ = grown;
        capacity_ = static_cast<uint32_t>(size);
    }
    void Release() {
        if (OnHeap() && (capacity_ & kBorrowed) == 0) {
            std::free(heap_);
        }
        capacity_ = kInline;
    }
    // Moves other's bytes here (this holds none) and leaves other empty.
    void Take(ItemBytes& other) {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.OnHeap()) {
            heap_ = other.heap_;
        } else {
            std::memcpy(inline_, other.inline_, kInline);
        }
        other.size_ = 0;
        other.capacity_ = kInline;
    }

    union {
        uint8_t inline_[kInline];
        uint8_t* heap_;
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = kInline;
};

}  // namespace notescore::detail
