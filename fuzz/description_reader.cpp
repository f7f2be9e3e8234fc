// The description reader on any bytes: it loads, or refuses with a line and column and
// leaves nothing behind; a load leaves only what unloading drops. Read from a file in
// pieces, the same bytes load the same content (every note's ID, times, item names and
// bytes, the view with its columns' places and warnings, the selection) or are refused with
// the same error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "db_state.h"
#include "description_stream.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/description.h"
#include "notescore/description_warnings.h"
#include "notescore/faults.h"
#include "notescore/timedate.h"

namespace {

// Times a file leaves out are taken from the clock: fixed, so that both reads take the same.
constexpr TimeDate kClock{{3600u * 100u, 2453157u}};

void AppendHex(std::string& out, const uint8_t* bytes, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
}

void AppendNumber(std::string& out, uint64_t number) {
    out += std::to_string(number);
    out += ' ';
}

void AppendText(std::string& out, const std::string& text) {
    AppendNumber(out, text.size());  // the length first, so that no text can pass for two
    out += text;
    out += ' ';
}

// Everything a load made, in one text.
std::string Content(const notescore::LoadedDescription& loaded) {
    std::string out = "loaded ";
    AppendText(out, loaded.databaseTitle);
    AppendText(out, notescore::DatabaseTitle(loaded.database));
    for (const notescore::detail::StoredNote& note : notescore::detail::FindDatabase(loaded.database)->notes) {
        out += "\nnote ";
        AppendNumber(out, note.id);
        for (const TimeDate& time : {note.created, note.modified}) {
            AppendNumber(out, time.innards[0]);
            AppendNumber(out, time.innards[1]);
        }
        for (const notescore::detail::StoredItem& item : note.items) {
            out += "\n item ";
            AppendText(out, item.name.str());
            AppendHex(out, item.bytes.data(), item.bytes.size());  // the type word, then the value
        }
    }
    out += "\nview ";
    AppendText(out, loaded.viewTitle);
    for (const auto& column : loaded.columns) {
        out += "\n column ";
        AppendText(out, column.title);
        AppendText(out, column.itemName);
        AppendText(out, column.formula);
        AppendNumber(out, column.flags);
        AppendHex(out, column.numberFormat.bytes, 4);
        AppendHex(out, column.timeFormat.bytes, 4);
    }
    for (const notescore::ColumnPlaces& places : loaded.columnPlaces) {
        out += "\n places ";
        for (const notescore::DescriptionPlace& place :
             {places.item, places.formula, places.numberFormat, places.timeFormat, places.fixedNumbers}) {
            AppendNumber(out, static_cast<uint64_t>(place.line));
            AppendNumber(out, static_cast<uint64_t>(place.column));
        }
    }
    for (const notescore::DescriptionWarning& warning : notescore::DescriptionWarnings(loaded)) {
        out += "\nwarning " + warning.ToString("");
    }
    out += "\nentries ";
    for (NoteId id : notescore::CollectionEntries(loaded.collection)) {
        AppendNumber(out, id);
    }
    out += "\nselection ";
    if (loaded.selection == 0) {
        out += "null";
    } else {
        for (NoteId id : notescore::IdTableContents(loaded.selection)) {
            AppendNumber(out, id);
        }
    }
    return out;
}

std::string Outcome(bool loaded, notescore::LoadedDescription& out, const notescore::DescriptionError& error) {
    if (!loaded) {
        if (error.line < 1 || error.column < 1 || error.message.empty() || !notescore::LiveObjects().empty()) {
            std::abort();  // a refusal is placed, says why, and leaves nothing
        }
        return "refused " + error.ToString();
    }
    std::string outcome = Content(out);
    notescore::UnloadDescription(out);
    if (!notescore::LiveObjects().empty()) {
        std::abort();
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    notescore::ResetCore();
    notescore::SetClock(kClock);
    notescore::LoadedDescription loaded;
    notescore::DescriptionError error;
    bool ok = notescore::LoadDescription(text, loaded, &error);
    std::string fromText = Outcome(ok, loaded, error);

    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) {
        return 0;  // no stream for an empty input
    }
    notescore::ResetCore();
    notescore::SetClock(kClock);
    notescore::DescriptionError fileError;
    ok = notescore::detail::LoadDescriptionStream(file, 1 + size % 61, loaded, &fileError);
    if (Outcome(ok, loaded, fileError) != fromText) {
        std::abort();
    }
    std::fclose(file);
    return 0;
}
