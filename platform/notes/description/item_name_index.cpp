// The index of a database's item names. One pass over every item: an item whose name is the
// copy the note before had at the same place (as loaded notes share their names) costs a
// comparison of two pointers; any other is looked up by its text in a hash table under the
// core's keyed hash (seeded_hash.h), so that no file can choose names that collide. The near
// names compare each name with the names of about its length only, at most kMostCandidates
// of them and within a band of the edits allowed.
#include "notescore/item_name_index.h"

#include <algorithm>
#include <cstring>

#include "db/db_state.h"
#include "seeded_hash.h"
#include "utf8_text.h"

namespace notescore {
namespace {

constexpr std::size_t kNotesPerProgress = 16384;

// Item names match ignoring case (as SameItemName compares them): the hash reads an ASCII
// name with its letters folded here, and a name beyond ASCII folded whole first.
inline uint8_t Folded(char c) {
    return static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Edits (insert, delete, replace, ignoring case) from a to b when at most `most`; more
// than `most` otherwise. Only the band of cells within `most` of the diagonal is worked.
std::size_t BoundedDistance(std::string_view a, std::string_view b, std::size_t most) {
    std::size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > most) {
        return most + 1;
    }
    constexpr std::size_t kRow = ItemNameIndex::kLongestCompared + 3;
    std::size_t previous[kRow], current[kRow];
    const std::size_t far = most + 1;
    for (std::size_t j = 0; j <= m; ++j) {
        previous[j] = j <= most ? j : far;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        std::size_t from = i > most ? i - most : 1;
        std::size_t to = std::min(m, i + most);
        std::fill(current, current + m + 1, far);
        current[0] = i <= most ? i : far;
        std::size_t best = current[0];
        for (std::size_t j = from; j <= to; ++j) {
            std::size_t cost = previous[j - 1] + (Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1);
            cost = std::min({cost, previous[j] + 1, current[j - 1] + 1, far});
            current[j] = cost;
            best = std::min(best, cost);
        }
        if (best > most) {
            return far;
        }
        std::copy(current, current + m + 1, previous);
    }
    return previous[m];
}

}  // namespace

uint64_t ItemNameIndex::Hash(std::string_view name) const {
    // A name beyond ASCII is hashed in its folded form, so that two spellings SameItemName
    // takes for one name ("Größe", "GRÖßE") land together; an ASCII name has its letters
    // folded one by one. The hash is the core's keyed one, which no file can crowd.
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::string folded = utf8::FoldName(name);
            return detail::SeededHash(folded.data(), folded.size());
        }
    }
    char small[64];
    std::string large;
    char* folded = name.size() <= sizeof small ? small : (large.resize(name.size()), large.data());
    for (std::size_t i = 0; i < name.size(); ++i) {
        folded[i] = static_cast<char>(Folded(name[i]));
    }
    return detail::SeededHash(folded, name.size());
}

// The slot of name: its entry's, or the empty one where it would go.
std::size_t ItemNameIndex::Slot(std::string_view name, uint64_t hash) const {
    std::size_t mask = table_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
        uint32_t entry = table_[at];
        if (entry == 0 || (hashes_[entry - 1] == hash && detail::SameItemName(names_[entry - 1].spelling, name))) {
            return at;
        }
    }
}

uint32_t ItemNameIndex::Add(std::string_view name, uint64_t hash) {
    if ((names_.size() + 1) * 2 > table_.size()) {
        std::vector<uint32_t> grown(table_.empty() ? 64 : table_.size() * 2, 0);
        table_.swap(grown);
        std::size_t mask = table_.size() - 1;
        for (uint32_t e = 0; e < names_.size(); ++e) {
            std::size_t at = static_cast<std::size_t>(hashes_[e]) & mask;
            while (table_[at] != 0) {
                at = (at + 1) & mask;
            }
            table_[at] = e + 1;
        }
    }
    std::size_t at = Slot(name, hash);
    if (table_[at] == 0) {
        names_.push_back(Name{std::string(name)});
        hashes_.push_back(hash);
        table_[at] = static_cast<uint32_t>(names_.size());
    }
    return table_[at] - 1;
}

ItemNameIndex::ItemNameIndex(uint32_t database, const Progress& progress) {
    const detail::Database* db = detail::FindDatabase(database);
    if (db == nullptr) {
        return;
    }
    documents_ = db->notes.size();
    // The name each place of the note before held, and its entry.
    struct Seen {
        const char* text = nullptr;
        uint32_t entry = 0;
    };
    std::vector<Seen> lastAt;
    for (std::size_t n = 0; n < db->notes.size(); ++n) {
        const detail::StoredNote& note = db->notes[n];
        if (lastAt.size() < note.items.size()) {
            lastAt.resize(note.items.size());
        }
        for (std::size_t i = 0; i < note.items.size(); ++i) {
            const detail::StoredItem& item = note.items[i];
            std::string_view name = item.name;
            Seen& seen = lastAt[i];
            if (name.data() != seen.text || seen.text == nullptr) {
                seen.text = name.data();
                seen.entry = Add(name, Hash(name));
            }
            Name& entry = names_[seen.entry];
            ++entry.documents;
            if (item.bytes.size() >= 2 && item.bytes[0] == (TYPE_TEXT & 0xFF) && item.bytes[1] == (TYPE_TEXT >> 8)) {
                if (entry.textDocuments++ == 0) {
                    entry.firstText = note.id;
                }
            }
        }
        if (progress && (n + 1) % kNotesPerProgress == 0) {
            progress(n + 1, documents_);
        }
    }
    byLength_.resize(kLongestCompared + 3);
    for (uint32_t e = 0; e < names_.size(); ++e) {
        std::size_t length = names_[e].spelling.size();
        if (length < byLength_.size()) {
            byLength_[length].push_back(e);
        }
    }
}

const ItemNameIndex::Name* ItemNameIndex::Find(std::string_view name) const {
    if (table_.empty() || name.empty()) {
        return nullptr;
    }
    uint32_t entry = table_[Slot(name, Hash(name))];
    return entry == 0 ? nullptr : &names_[entry - 1];
}

std::string ItemNameIndex::NearName(std::string_view name) const {
    if (name.empty() || name.size() > kLongestCompared || byLength_.empty()) {
        return "";
    }
    const std::size_t most = name.size() < 4 ? 1 : 2;
    // The nearest name; of names as near, the one the file names first.
    std::size_t bestDistance = most + 1;
    uint32_t best = 0;
    std::size_t compared = 0;
    std::size_t shortest = name.size() > most ? name.size() - most : 1;
    for (std::size_t length = shortest; length <= name.size() + most && compared < kMostCandidates; ++length) {
        for (uint32_t e : byLength_[length]) {
            if (++compared > kMostCandidates) {
                break;
            }
            std::size_t d = BoundedDistance(name, names_[e].spelling, std::min(most, bestDistance));
            if (d < bestDistance || (d == bestDistance && d <= most && e < best)) {
                bestDistance = d;
                best = e;
            }
        }
    }
    return bestDistance <= most ? names_[best].spelling : "";
}

}  // namespace notescore
