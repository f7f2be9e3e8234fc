// Internal: a database's note IDs and their positions in its notes, as a flat open-addressing
// table: one array, no node per note, at most half full. It offers the few members of a map
// its users need: emplace, find, count, end, reserve; `->second` is the position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "notes_types.h"

namespace notescore::detail {

class NoteIndex {
public:
    struct Entry {
        NoteId first = 0;  // 0: empty (a note's ID is never 0)
        uint32_t second = 0;
    };
    using iterator = Entry*;

    // Adds id at position unless it is there; the entry and whether it was added.
    std::pair<iterator, bool> emplace(NoteId id, std::size_t position) {
        if (id == 0) {
            return {end(), false};  // never a note's ID
        }
        if ((count_ + 1) * 2 > table_.size()) {
            Rehash(table_.empty() ? 16 : table_.size() * 2);
        }
        Entry& e = table_[Probe(id)];
        if (e.first == id) {
            return {&e, false};
        }
        e.first = id;
        e.second = static_cast<uint32_t>(position);
        ++count_;
        return {&e, true};
    }

    iterator find(NoteId id) {
        if (id == 0 || table_.empty()) {
            return end();
        }
        Entry& e = table_[Probe(id)];
        return e.first == id ? &e : end();
    }

    std::size_t count(NoteId id) const {
        if (id == 0 || table_.empty()) {
            return 0;
        }
        return table_[Probe(id)].first == id ? 1 : 0;
    }

    iterator end() { return nullptr; }

    void reserve(std::size_t n) {
        std::size_t size = 16;
        while (size < 2 * n) {
            size *= 2;
        }
        if (size > table_.size()) {
            Rehash(size);
        }
    }

    std::size_t size() const { return count_; }

private:
    std::size_t Probe(NoteId id) const {
        // IDs near each other land near each other, so that reading notes in ID order (as the
        // export does) walks the table instead of missing the cache on every note; the fold
        // keeps IDs that are multiples of a large power of two from landing on one place.
        const std::size_t mask = table_.size() - 1;
        std::size_t i = static_cast<std::size_t>(id ^ (id >> 16)) & mask;
        while (table_[i].first != 0 && table_[i].first != id) {
            i = (i + 1) & mask;
        }
        return i;
    }

    void Rehash(std::size_t size) {
        std::vector<Entry> old(size);
        old.swap(table_);
        for (const Entry& e : old) {
            if (e.first != 0) {
                table_[Probe(e.first)] = e;
            }
        }
    }

    std::vector<Entry> table_;
    std::size_t count_ = 0;
};

}  // namespace notescore::detail
