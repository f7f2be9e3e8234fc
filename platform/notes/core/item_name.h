// Internal: an item's name. A million loaded notes hold eight million items but only a few
// dozen names, so a loaded note's names point at copies in its database's arena that every
// note with the same items shares; a name given at run time has a copy of its own on the heap.
// The name is one pointer where a std::string took thirty-two bytes: the items are most of a
// loaded database's memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace notescore::detail {

class ItemName {
public:
    // The stored form: this header, then the name's bytes and a NUL.
    struct Text {
        uint32_t size;
        uint32_t owned;  // 1: on the heap, freed with the last name that holds it; 0: in an arena
    };

    // The room a shared copy of `name` takes, and the copy made in that room (aligned for Text).
    static std::size_t SharedRoom(std::string_view name) { return sizeof(Text) + name.size() + 1; }
    static const Text* MakeShared(void* room, std::string_view name) { return Fill(room, name, 0); }
    static std::string_view View(const Text* text) {
        return text == nullptr ? std::string_view()
                               : std::string_view(reinterpret_cast<const char*>(text + 1), text->size);
    }

    ItemName() = default;
    // A copy of its own, on the heap.
    ItemName(std::string_view name) : text_(Fill(::operator new(SharedRoom(name)), name, 1)) {}
    ItemName(const std::string& name) : ItemName(std::string_view(name)) {}
    ItemName(const char* name) : ItemName(std::string_view(name)) {}
    // The copy at `shared`, whose room (an arena's) outlives this name.
    explicit ItemName(const Text* shared) : text_(shared) {}
    // A copy is always a copy of its own, so that it may outlive the room of a shared name.
    ItemName(const ItemName& other) : ItemName(std::string_view(other)) {}
    ItemName(ItemName&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    ItemName& operator=(const ItemName& other) {
        if (this != &other) {
            ItemName copy(other);
            std::swap(text_, copy.text_);
        }
        return *this;
    }
    ItemName& operator=(ItemName&& other) noexcept {
        std::swap(text_, other.text_);
        return *this;
    }
    ~ItemName() {
        if (text_ != nullptr && text_->owned != 0) {
            ::operator delete(const_cast<Text*>(text_));
        }
    }

    operator std::string_view() const { return View(text_); }
    std::string str() const { return std::string(View(text_)); }
    std::size_t size() const { return text_ == nullptr ? 0 : text_->size; }
    bool empty() const { return size() == 0; }

    friend bool operator==(const ItemName& a, std::string_view b) { return std::string_view(a) == b; }

private:
    static const Text* Fill(void* room, std::string_view name, uint32_t owned) {
        Text* text = new (room) Text{static_cast<uint32_t>(name.size()), owned};
        char* bytes = reinterpret_cast<char*>(text + 1);
        std::memcpy(bytes, name.data(), name.size());
        bytes[name.size()] = '\0';
        return text;
    }

    const Text* text_ = nullptr;
};

}  // namespace notescore::detail
