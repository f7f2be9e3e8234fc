// Internal: a flat map from live handles to pool slots, by open addressing with linear
// probing. The table is a power of two at most half full, so a lookup costs a multiply and
// usually one probe; erasing moves later entries of a run back, so no tombstones build up;
// nothing allocates except when the table doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace notescore::detail {

class HandleMap {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // The slot of handle, or kNone. Handle 0 is never stored.
    uint32_t Find(uint32_t handle) const {
        const Entry& e = table_[Probe(handle)];
        return e.handle == 0 ? kNone : e.slot;
    }

    bool Contains(uint32_t handle) const { return handle != 0 && table_[Probe(handle)].handle != 0; }

    // Makes room for one more handle, so that the next Insert cannot throw.
    void Reserve() {
        if ((count_ + 1) * 2 > table_.size()) {
            Grow();
        }
    }

    // Adds a handle that is not in the map (and not 0).
    void Insert(uint32_t handle, uint32_t slot) {
        Reserve();
        table_[Probe(handle)] = Entry{handle, slot};
        ++count_;
    }

    // Removes handle and gives its slot; kNone when it was not in the map.
    uint32_t Erase(uint32_t handle) {
        std::size_t i = Probe(handle);
        if (handle == 0 || table_[i].handle == 0) {
            return kNone;
        }
        uint32_t slot = table_[i].slot;
        const std::size_t mask = table_.size() - 1;
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask; table_[j].handle != 0; j = (j + 1) & mask) {
            std::size_t home = Home(table_[j].handle, mask);
            // The entry at j stays when its home lies cyclically in (hole, j]: its probe
            // path does not cross the hole. Otherwise it moves into the hole.
            bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!stays) {
                table_[hole] = table_[j];
                hole = j;
            }
        }
        table_[hole] = Entry{};
        --count_;
        return slot;
    }

    std::size_t Size() const { return count_; }

    void Clear() {
        table_.assign(kInitialSize, Entry{});
        count_ = 0;
    }

private:
    struct Entry {
        uint32_t handle = 0;  // 0: empty
        uint32_t slot = 0;
    };
    static constexpr std::size_t kInitialSize = 64;

    static std::size_t Home(uint32_t handle, std::size_t mask) {
        return static_cast<std::size_t>(handle * 2654435761u) & mask;
    }

    // The index holding handle, or the empty index where it would go.
    std::size_t Probe(uint32_t handle) const {
        const std::size_t mask = table_.size() - 1;
        std::size_t i = Home(handle, mask);
        while (table_[i].handle != 0 && table_[i].handle != handle) {
            i = (i + 1) & mask;
        }
        return i;
    }

    void Grow() {
        std::vector<Entry> old(table_.size() * 2);
        old.swap(table_);
        for (const Entry& e : old) {
            if (e.handle != 0) {
                table_[Probe(e.handle)] = e;
            }
        }
    }

    std::vector<Entry> table_ = std::vector<Entry>(kInitialSize);
    std::size_t count_ = 0;
};

}  // namespace notescore::detail
