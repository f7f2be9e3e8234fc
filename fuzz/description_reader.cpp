// The description reader on any bytes: it loads, or refuses with a line and column and
// leaves nothing behind; a load leaves only what unloading drops. Read from a file in
// pieces, the same bytes give the same outcome.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "description_stream.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/description.h"
#include "notescore/faults.h"

namespace {

std::string Outcome(bool loaded, notescore::LoadedDescription& out, const notescore::DescriptionError& error) {
    if (!loaded) {
        if (error.line < 1 || error.column < 1 || error.message.empty() || !notescore::LiveObjects().empty()) {
            std::abort();  // a refusal is placed, says why, and leaves nothing
        }
        return "refused " + error.ToString();
    }
    std::string outcome = "loaded " + std::to_string(notescore::NoteCount(out.database)) + " notes, " +
                          std::to_string(notescore::CollectionEntries(out.collection).size()) + " entries, " +
                          std::to_string(out.columns.size()) + " columns";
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
    notescore::LoadedDescription loaded;
    notescore::DescriptionError error;
    bool ok = notescore::LoadDescription(text, loaded, &error);
    std::string fromText = Outcome(ok, loaded, error);

    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) {
        return 0;  // no stream for an empty input
    }
    notescore::ResetCore();
    notescore::DescriptionError fileError;
    ok = notescore::detail::LoadDescriptionStream(file, 1 + size % 61, loaded, &fileError);
    if (Outcome(ok, loaded, fileError) != fromText) {
        std::abort();
    }

    std::fclose(file);
    return 0;
}
