// Internal: the ID table model, a set of 32-bit IDs (bit 31 allowed) scanned in ascending
// order, for the ID table operations (ops/id_tables.cpp) and the host-side API. The scan
// remembers the last ID it yielded, so inserting during a scan never breaks it.
//
// The IDs are kept in one sorted array. Inserts in ascending order, as a view sorted by
// ID or a run of new notes gives them, just append; the first insert out of order brings
// in a flat hash set, which from then on says whether an ID is new, and the array is sorted
// again before the next scan step. No insert allocates a node. The set places IDs by a hash
// keyed per process, so that no pattern of IDs crowds it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "notescore/audit.h"
#include "seeded_hash.h"

namespace notescore::detail {

// Open addressing, at most half full; 0 marks an empty slot, so ID 0 has a flag.
class IdSet {
public:
    // True when id was not in the set.
    bool Insert(uint32_t id) {
        if (id == 0) {
            bool isNew = !hasZero_;
            hasZero_ = true;
            return isNew;
        }
        if ((count_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        std::size_t i = SlotOf(id);
        if (slots_[i] == id) {
            return false;
        }
        slots_[i] = id;
        ++count_;
        return true;
    }

private:
    std::size_t SlotOf(uint32_t id) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>(SeededHash(id)) & mask;
        while (slots_[i] != 0 && slots_[i] != id) {
            i = (i + 1) & mask;
        }
        return i;
    }
    void Grow() {
        std::vector<uint32_t> old(slots_.empty() ? 64 : slots_.size() * 2, 0);
        old.swap(slots_);
        for (uint32_t id : old) {
            if (id != 0) {
                slots_[SlotOf(id)] = id;
            }
        }
    }

    std::vector<uint32_t> slots_;
    std::size_t count_ = 0;
    bool hasZero_ = false;
};

struct IdTable {
    std::vector<uint32_t> ids;  // ascending and unique while sorted is true
    bool sorted = true;
    bool hashed = false;  // members holds every ID (once an insert came out of order)
    IdSet members;
    bool scanStarted = false;
    uint32_t lastYielded = 0;
    std::size_t next = 0;  // index of the next ID to yield, while sorted

    bool Insert(uint32_t id) {
        if (!hashed) {
            if (ids.empty() || id > ids.back()) {
                ids.push_back(id);
                return true;
            }
            if (std::binary_search(ids.begin(), ids.end(), id)) {
                return false;
            }
            for (uint32_t known : ids) {
                members.Insert(known);
            }
            hashed = true;
        }
        if (ids.size() == ids.capacity()) {
            ids.reserve(ids.size() * 2 + 1);  // room first: a member whose push threw would be lost
        }
        if (!members.Insert(id)) {
            return false;
        }
        if (sorted && id < ids.back()) {
            sorted = false;
        }
        ids.push_back(id);
        return true;
    }

    const std::vector<uint32_t>& Sorted() {
        if (!sorted) {
            std::sort(ids.begin(), ids.end());
            sorted = true;
            next = scanStarted
                       ? static_cast<std::size_t>(std::upper_bound(ids.begin(), ids.end(), lastYielded) - ids.begin())
                       : 0;
        }
        return ids;
    }
};

// The live table behind a handle, or nullptr.
IdTable* FindIdTable(uint32_t handle);

// A new, empty table; the registry's object is not left behind when memory runs out.
uint32_t NewIdTable(Owner owner, std::string label);

void DropIdTable(uint32_t handle);

// Tells the audit of an operation on a handle that is not a live ID table.
void NoteIdTableMisuse(const char* operation, uint32_t handle);

}  // namespace notescore::detail
