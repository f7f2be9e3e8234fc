// Database description files: the text is read into a pending description, every reference
// is checked, and only then are the database, its collection and the selection created, so a
// failed load leaves nothing behind. The notes are read straight into the form the database
// keeps, and handed to it whole: a large file is never held twice.
#include "notescore/description.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <sstream>

#include "description_commit.h"
#include "description_reader.h"
#include "description_stream.h"
#include "notescore/database.h"
#include "notes_reader.h"
#include "pending_description.h"
#include "view_reader.h"

namespace notescore {

std::string DescriptionError::ToString() const {
    std::ostringstream out;
    if (!file.empty()) {
        out << file << ":";
    }
    if (outOfMemory) {
        out << (file.empty() ? "" : " ") << message;
        return out.str();
    }
    if (line > 0) {
        out << line << ":" << column << ": ";
    } else if (!file.empty()) {
        out << " ";
    }
    out << message;
    return out.str();
}

namespace {

using detail::DescriptionReader;
using detail::JsonFailure;
using detail::PendingDescription;
using detail::TextPos;

// The description's members, in any order; textBytes, the size of the whole text when known.
void ReadDescription(DescriptionReader& in, std::size_t textBytes, PendingDescription& out) {
    in.json.BeginObject();
    std::string key;
    TextPos keyPos;
    while (in.json.NextMember(key, keyPos)) {
        if (detail::Key(key) == "title") {
            out.databaseTitle = in.ReadText("the database title");
        } else if (detail::Key(key) == "notes") {
            detail::ReadNotes(in, textBytes, out);
        } else if (detail::Key(key) == "view") {
            detail::ReadView(in, out);
        } else if (detail::Key(key) == "selection") {
            detail::ReadSelection(in, out);
        } else {
            in.UnknownMember(keyPos, key, "the description", "title, notes, view, selection");
        }
    }
    in.json.ExpectEnd();
}

// Fills the error of a load that ran out of memory at line: "the description needs more
// memory than this process may use: 64 MiB file, stopped at line 812345".
void RanOutOfMemory(DescriptionError* error, std::size_t bytes, int line) {
    if (error == nullptr) {
        return;
    }
    std::string size = bytes >= (1u << 20)   ? std::to_string((bytes + (1u << 19)) >> 20) + " MiB"
                       : bytes >= (1u << 10) ? std::to_string((bytes + (1u << 9)) >> 10) + " KiB"
                                             : std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    error->outOfMemory = true;
    error->line = line;
    error->column = 0;
    error->message = "the description needs more memory than this process may use: " + size +
                     " file, stopped at line " + std::to_string(line);
}

// Reads, checks and commits; a failure fills the error and leaves nothing, also when memory
// runs out: what the load took goes with the pending description.
bool Load(DescriptionReader& in, std::size_t textBytes, LoadedDescription& out, DescriptionError* error) {
    PendingDescription pending;
    try {
        ReadDescription(in, textBytes, pending);
        detail::CheckReferences(pending);
        detail::Commit(pending, out);
        return true;
    } catch (const JsonFailure& failure) {
        if (error != nullptr) {
            error->line = failure.pos.line;
            error->column = failure.pos.column;
            error->message = failure.message;
        }
        return false;
    } catch (const std::bad_alloc&) {
        RanOutOfMemory(error, textBytes, in.json.Reached().line);
        return false;
    }
}

}  // namespace

bool LoadDescription(std::string_view text, LoadedDescription& out, DescriptionError* error) {
    try {
        DescriptionReader in(text);
        return Load(in, text.size(), out, error);
    } catch (const std::bad_alloc&) {  // before the first line was read
        RanOutOfMemory(error, text.size(), 1);
        return false;
    }
}

namespace detail {

bool LoadDescriptionStream(std::FILE* file, std::size_t chunk, LoadedDescription& out, DescriptionError* error,
                           std::size_t fileBytes) {
    DescriptionReader in(file, chunk);
    return Load(in, fileBytes, out, error);
}

}  // namespace detail

namespace {

bool LoadFile(const std::string& path, LoadedDescription& out, DescriptionError* error) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        if (error != nullptr) {
            *error = DescriptionError{path, 0, 0, "cannot read the file: it is a folder"};
        }
        return false;
    }
    // Read in pieces: the file is never in memory whole beside the database built from it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (file == nullptr) {
        if (errno == ENOMEM) {  // the C library's room for the stream
            throw std::bad_alloc();
        }
        if (error != nullptr) {
            *error = DescriptionError{path, 0, 0, "cannot read the file"};
        }
        return false;
    }
    std::error_code noSize;
    auto bytes = std::filesystem::file_size(path, noSize);
    const std::size_t fileBytes = noSize ? 0 : static_cast<std::size_t>(bytes);
    bool loaded = detail::LoadDescriptionStream(file.get(), detail::JsonReader::kFileChunk, out, error, fileBytes);
    if (!loaded && error != nullptr) {
        error->file = path;
    }
    return loaded;
}

}  // namespace

bool LoadDescriptionFile(const std::string& path, LoadedDescription& out, DescriptionError* error) {
    try {
        return LoadFile(path, out, error);
    } catch (const std::bad_alloc&) {  // before the first line was read
        std::error_code noSize;
        auto bytes = std::filesystem::file_size(path, noSize);
        RanOutOfMemory(error, noSize ? 0 : static_cast<std::size_t>(bytes), 1);
        if (error != nullptr) {
            error->file = path;
        }
        return false;
    }
}

void UnloadDescription(LoadedDescription& loaded) {
    DeleteDatabase(loaded.database);
    if (loaded.selection != 0) {
        HostDestroyIdTable(loaded.selection);
    }
    loaded = LoadedDescription{};
}

}  // namespace notescore
