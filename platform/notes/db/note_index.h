// Internal: a database's note IDs and their positions in its notes, as a flat open-addressing
// table: one array, no node per note, at most half full. It offers the few members of a map
// its users need: emplace, find, count, end, reserve; `->second` is the position.
//
// An ID's place starts from the ID itself, so that IDs near each other land near each other
// and reading notes in ID order (as the export does) walks the table instead of missing the
// cache on every note. IDs a file chooses could all start at one place, though; so no ID is
// ever kept farther than kFarthest places from its start: the first that would be makes the
// table place every ID by a hash keyed per process (seeded_hash.h), which a file cannot aim
// at, from then on. Every operation thus looks at a bounded number of places, whatever the IDs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "notes_types.h"
#include "seeded_hash.h"

namespace notescore::detail {

class NoteIndex {
public:
    struct Entry {
        NoteId first = 0;  // 0: empty (a note's ID is never 0)
        uint32_t second = 0;
    };
    using iterator = Entry*;

    // The farthest an ID may be kept from its start while places come from the IDs themselves.
    // IDs in runs, or spread as a generated file's are, stay within a few places; a random
    // pattern of them at half load reaches this rarely, and then costs only the locality that
    // such IDs do not have anyway.
    static constexpr std::size_t kFarthest = 32;

    // Adds id at position unless it is there; the entry and whether it was added.
    std::pair<iterator, bool> emplace(NoteId id, std::size_t position) {
        if (id == 0) {
            return {end(), false};  // never a note's ID
        }
        if ((count_ + 1) * 2 > table_.size()) {
            Rehash(table_.empty() ? 16 : table_.size() * 2, seeded_);
        }
        std::size_t place = Place(id);
        if (place == kNoPlace) {
            Rehash(table_.size(), true);
            place = Place(id);
        }
        Entry& e = table_[place];
        if (e.first == id) {
            return {&e, false};
        }
        e.first = id;
        e.second = static_cast<uint32_t>(position);
        ++count_;
        return {&e, true};
    }

    iterator find(NoteId id) { return Find(id); }

    std::size_t count(NoteId id) const { return Find(id) != nullptr ? 1 : 0; }

    iterator end() { return nullptr; }

    void reserve(std::size_t n) {
        std::size_t size = 16;
        while (size < 2 * n) {
            size *= 2;
        }
        if (size > table_.size()) {
            Rehash(size, seeded_);
        }
    }

    std::size_t size() const { return count_; }

    // Whether the IDs have been placed by the keyed hash (for tests).
    bool seeded() const { return seeded_; }

private:
    static constexpr std::size_t kNoPlace = SIZE_MAX;

    std::size_t Start(NoteId id) const {
        // The fold keeps IDs that are multiples of a large power of two from starting at one
        // place, as the plain ID would.
        uint64_t key = seeded_ ? SeededHash(id) : static_cast<uint64_t>(id ^ (id >> 16));
        return static_cast<std::size_t>(key) & (table_.size() - 1);
    }

    // An ID lies no farther from its start than the farthest any lies.
    Entry* Find(NoteId id) const {
        if (id == 0 || table_.empty()) {
            return nullptr;
        }
        const std::size_t mask = table_.size() - 1;
        std::size_t i = Start(id);
        for (std::size_t step = 0; step <= farthest_; ++step, i = (i + 1) & mask) {
            const Entry& e = table_[i];
            if (e.first == id) {
                return const_cast<Entry*>(&e);
            }
            if (e.first == 0) {
                return nullptr;
            }
        }
        return nullptr;
    }

    // Where id is, or else the first empty place from its start (an ID lies before the first
    // empty place after its start); kNoPlace when that lies past kFarthest and places still
    // come from the IDs. With the keyed hash no bound applies: the table is at most half full
    // and no file can crowd a place.
    std::size_t Place(NoteId id) {
        const std::size_t mask = table_.size() - 1;
        std::size_t i = Start(id);
        for (std::size_t step = 0;; ++step, i = (i + 1) & mask) {
            if (table_[i].first == id) {
                return i;
            }
            if (table_[i].first == 0) {
                if (step > farthest_) {
                    farthest_ = step;
                }
                return i;
            }
            if (step == kFarthest && !seeded_) {
                return kNoPlace;
            }
        }
    }

    void Rehash(std::size_t size, bool seeded) {
        std::vector<Entry> old(size);
        old.swap(table_);
        for (;;) {
            seeded_ = seeded;
            farthest_ = 0;
            bool placed = true;
            for (const Entry& e : old) {
                if (e.first == 0) {
                    continue;
                }
                std::size_t place = Place(e.first);
                if (place == kNoPlace) {
                    placed = false;
                    break;
                }
                table_[place] = e;
            }
            if (placed) {
                return;
            }
            std::fill(table_.begin(), table_.end(), Entry{});
            seeded = true;
        }
    }

    std::vector<Entry> table_;
    std::size_t count_ = 0;
    std::size_t farthest_ = 0;  // the farthest any ID lies from its start
    bool seeded_ = false;
};

}  // namespace notescore::detail
