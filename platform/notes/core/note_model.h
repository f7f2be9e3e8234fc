// Internal: the stored form of a note, shared by the database (which owns notes) and the
// formula evaluator (which reads them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "item_bytes.h"
#include "item_name.h"
#include "note_arena.h"
#include "notes_types.h"

namespace notescore::detail {

struct StoredItem {
    ItemName name;
    ItemBytes bytes;  // type word followed by the value (see value.h)
};

// An item as the description reader gathers it, before it is copied into its note: the name as
// read, and the arena's copy of that name that the notes before took at this place.
struct StagedItem {
    std::string name;
    ItemBytes bytes;
    const ItemName::Text* shared = nullptr;
};

// A note's items in order. The list is on the heap, or, for a note loaded from a description,
// in its database's arena (the database outlives its notes' lists there). A list that grows
// moves to the heap. The interface is the part of std::vector the core uses.
class ItemList {
public:
    ItemList() = default;
    ItemList(const ItemList& other) { CopyFrom(other); }
    ItemList(ItemList&& other) noexcept { Take(other); }
    ItemList& operator=(const ItemList& other) {
        if (this != &other) {
            Release();
            CopyFrom(other);
        }
        return *this;
    }
    ItemList& operator=(ItemList&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    ~ItemList() { Release(); }

    // Makes this list hold copies of `count` items of `from`, in room of the arena (the
    // longer values too), so that a reader filling `from` note after note keeps its room and
    // mostly finds the name it is about to read already there. Each name is shared with the
    // notes before that had it at the same place; a name that differs is copied into the
    // arena once, and shared from then on. The list is marked as arena room as soon as it
    // points there, and each item is counted once made, so that a copy that throws (the
    // arena's next chunk) leaves a list its destructor can end.
    void AdoptIn(NoteArena& arena, StagedItem* from, std::size_t count) {
        Release();
        items_ = static_cast<StoredItem*>(arena.Allocate(count * sizeof(StoredItem)));
        inArena_ = true;
        capacity_ = static_cast<uint32_t>(count);
        for (std::size_t i = 0; i < count; ++i) {
            StagedItem& staged = from[i];
            if (ItemName::View(staged.shared) != staged.name) {
                void* room = arena.Allocate(ItemName::SharedRoom(staged.name), alignof(ItemName::Text));
                staged.shared = ItemName::MakeShared(room, staged.name);
            }
            new (items_ + i) StoredItem{ItemName(staged.shared), ItemBytes(arena, staged.bytes)};
            size_ = static_cast<uint32_t>(i + 1);
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    StoredItem* data() { return items_; }
    const StoredItem* data() const { return items_; }
    StoredItem* begin() { return items_; }
    StoredItem* end() { return items_ + size_; }
    const StoredItem* begin() const { return items_; }
    const StoredItem* end() const { return items_ + size_; }
    StoredItem& operator[](std::size_t i) { return items_[i]; }
    const StoredItem& operator[](std::size_t i) const { return items_[i]; }

    void reserve(std::size_t count) {
        if (count > capacity_ || (inArena_ && count > size_)) {
            Regrow(count);
        }
    }
    void push_back(StoredItem item) {
        if (size_ == capacity_ || inArena_) {
            reserve(size_ == 0 ? 4 : size_ * 2u);
        }
        new (items_ + size_) StoredItem(std::move(item));
        ++size_;
    }

private:
    // Moves the items to a heap list of room for `count`.
    void Regrow(std::size_t count) {
        auto* grown = static_cast<StoredItem*>(::operator new(count * sizeof(StoredItem)));
        for (uint32_t i = 0; i < size_; ++i) {
            new (grown + i) StoredItem(std::move(items_[i]));
            items_[i].~StoredItem();
        }
        if (!inArena_) {
            ::operator delete(items_);
        }
        items_ = grown;
        capacity_ = static_cast<uint32_t>(count);
        inArena_ = false;
    }
    void CopyFrom(const ItemList& other) {
        if (other.size_ == 0) {
            return;
        }
        items_ = static_cast<StoredItem*>(::operator new(other.size_ * sizeof(StoredItem)));
        for (uint32_t i = 0; i < other.size_; ++i) {
            new (items_ + i) StoredItem(other.items_[i]);
            size_ = i + 1;  // counted as made, so that a failed copy releases what it made
        }
        capacity_ = other.size_;
    }
    void Take(ItemList& other) {
        items_ = std::exchange(other.items_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        inArena_ = std::exchange(other.inArena_, false);
    }
    void Release() {
        for (uint32_t i = 0; i < size_; ++i) {
            items_[i].~StoredItem();
        }
        if (!inArena_) {
            ::operator delete(items_);
        }
        items_ = nullptr;
        size_ = capacity_ = 0;
        inArena_ = false;
    }

    StoredItem* items_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
    bool inArena_ = false;
};

struct StoredNote {
    NoteId id = 0;
    TimeDate created{};
    TimeDate modified{};
    ItemList items;

    // Case-insensitive lookup; an empty name never matches.
    const StoredItem* FindItem(std::string_view name) const;
};

// The note behind an open note handle (2011 NoteOpen), or nullptr. Implemented by the
// database.
const StoredNote* OpenNoteByHandle(uint32_t noteHandle);

}  // namespace notescore::detail
