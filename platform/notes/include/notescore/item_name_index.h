// The item names a database's documents hold, each once (ignoring case), made in one pass
// over the notes: how many documents hold each, and how many hold it as text. The warnings
// of the load and the host's hints look names up here, and the near names ("did you mean
// Customer?") are found here with bounded work, whatever names a file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "notes_types.h"

namespace notescore {

class ItemNameIndex {
public:
    struct Name {
        std::string spelling;           // as the first document that holds it writes it
        std::size_t documents = 0;      // documents that hold it
        std::size_t textDocuments = 0;  // those that hold it as one text (type 0x0500)
        NoteId firstText = 0;           // the first document (in the order of the file) holding it as text
    };

    // Called every few thousand notes while the index is made: notes done, notes in all.
    using Progress = std::function<void(std::size_t done, std::size_t total)>;

    ItemNameIndex() = default;
    // The names of the database's notes (none for a handle that is not a database).
    explicit ItemNameIndex(uint32_t database, const Progress& progress = {});

    // The name, matched ignoring case as item names are; nullptr when no document holds it.
    const Name* Find(std::string_view name) const;

    // A held name one edit from name (two for names of four characters or more), ignoring
    // case, or "" for none. Names longer than kLongestCompared get none, and at most
    // kMostCandidates names are compared, so that the work is bounded for any file.
    std::string NearName(std::string_view name) const;

    std::size_t Documents() const { return documents_; }
    std::size_t size() const { return names_.size(); }

    static constexpr std::size_t kLongestCompared = 64;
    static constexpr std::size_t kMostCandidates = 4096;

private:
    uint64_t Hash(std::string_view name) const;
    std::size_t Slot(std::string_view name, uint64_t hash) const;
    uint32_t Add(std::string_view name, uint64_t hash);

    std::vector<Name> names_;                      // in the order the file first names them
    std::vector<uint64_t> hashes_;                 // of each name, for growing the table
    std::vector<uint32_t> table_;                  // open addressing: index into names_ + 1, 0 empty
    std::vector<std::vector<uint32_t>> byLength_;  // names of each length up to kLongestCompared + 2
    std::size_t documents_ = 0;
};

}  // namespace notescore
