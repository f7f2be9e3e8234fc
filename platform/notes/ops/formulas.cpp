// The formula operations: 2045 FormulaDecompile, 2040 FormulaCompile, 2412 ComputeStart,
// 2429 ComputeEvaluate, 2413 ComputeEnd, on the formula language of formula/. A computation
// keeps the decoded program in its registry record (shared with the table of programs
// decoded lately, never changed): the caller may free the compiled block while it lives.
#include <cstring>

#include "activity_record.h"
#include "call_gate.h"
#include "formula/compiler.h"
#include "formula/evaluator.h"
#include "formula/formula_cache.h"
#include "formula/pointer_block.h"
#include "formula/stored_result.h"
#include "formula/value_ops.h"
#include "memory_guard.h"
#include "memory_internal.h"
#include "note_model.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "registry.h"

using namespace notescore;

namespace {

void Put(uint16_t* out, uint16_t value) {
    if (out != nullptr) {
        *out = value;
    }
}

const formula::Program* FindComputation(uint32_t handle) {
    const detail::ObjectRecord* record = detail::FindObject(handle, ObjectKind::Computation);
    return record == nullptr ? nullptr : static_cast<const formula::Program*>(record->shared.get());
}

// The result's bytes are laid out here and then handed to the result block whole, so a
// cell's result costs no allocation once the blocks' buffers have grown.
std::vector<uint8_t>& ResultScratch() {
    static std::vector<uint8_t> scratch;
    return scratch;
}

void PutFlag(int32_t* out, bool value) {
    if (out != nullptr) {
        *out = value ? 1 : 0;
    }
}

// A result selects the note unless it is a number whose every entry is 0.
bool Selects(const Value& result) {
    if (formula::KindOf(result) != formula::Kind::Number) {
        return true;
    }
    bool truth = false;
    formula::Truth(result, truth);
    return truth;
}

}  // namespace

extern "C" {

// 2040 FormulaCompile: source text compiled to a block of the library's; a text that does
// not compile fails with the place of its first mistake in the five error outputs.
Status NOTESAPI FormulaCompile(const char* name, uint16_t nameLength, const char* text, uint16_t textLength,
                               uint32_t* formula, uint16_t* compiledLength, uint16_t* errorStatus, uint16_t* errorLine,
                               uint16_t* errorColumn, uint16_t* errorOffset, uint16_t* errorLength) {
    detail::RecordFormulaCompile(text, textLength);
    if (auto injected = detail::EnterCall(ORDINAL_FormulaCompile, 0)) {
        return *injected;
    }
    (void)name;  // a formula's name only labels it; the compiled form does not keep it
    (void)nameLength;
    if (formula == nullptr || (text == nullptr && textLength != 0)) {
        return ERR_BAD_ARGUMENT;
    }
    return detail::FailingWithoutMemory([&]() -> Status {
        const std::string_view source(text == nullptr ? "" : text, textLength);
        const std::vector<uint8_t>* bytes = formula::RecentCompile(source);
        FormulaError error;  // all zero for a source that compiles
        Status status = 0;
        if (bytes == nullptr) {
            std::vector<uint8_t> compiled;
            status = formula::CompileToBytes(source, compiled, error);
            if (status == 0) {
                formula::RememberCompile(source, compiled);
                bytes = formula::RecentCompile(source);
            }
        }
        Put(errorStatus, error.status);
        Put(errorLine, error.line);
        Put(errorColumn, error.column);
        Put(errorOffset, error.offset);
        Put(errorLength, error.length);
        if (status != 0) {
            return status;
        }
        *formula = detail::AllocBlock(Owner::Library, bytes->data(), bytes->size(), "compiled formula");
        Put(compiledLength, static_cast<uint16_t>(bytes->size()));
        return 0;
    });
}

// 2045 FormulaDecompile: the source text of a compiled formula, in a block of the library's.
Status NOTESAPI FormulaDecompile(const void* compiled, int32_t flag, uint32_t* text, uint16_t* textLength) {
    if (auto injected = detail::EnterCall(ORDINAL_FormulaDecompile, 0)) {
        return *injected;
    }
    (void)flag;
    if (text == nullptr) {
        return ERR_BAD_ARGUMENT;
    }
    return detail::FailingWithoutMemory([&]() -> Status {
        std::shared_ptr<const formula::Program> program;
        if (Status status = formula::DecodeAtPointer(compiled, program)) {
            return status;
        }
        std::string source = formula::ProgramToSource(*program);
        if (source.size() > 0xFFFF) {
            return ERR_FORMULA_TOO_LONG;
        }
        // The length excludes it, but a NUL follows the text for callers that want one.
        *text = detail::AllocBlock(Owner::Library, source.c_str(), source.size() + 1, "decompiled formula");
        if (textLength != nullptr) {
            *textLength = static_cast<uint16_t>(source.size());
        }
        return 0;
    });
}

// 2412 ComputeStart: a computation of the compiled formula at that address; it keeps its
// own program, so the compiled block may go before it ends.
Status NOTESAPI ComputeStart(uint16_t flags, const void* compiled, uint32_t* computation) {
    if (auto injected = detail::EnterCall(ORDINAL_ComputeStart, 0)) {
        return *injected;
    }
    (void)flags;
    if (computation == nullptr) {
        return ERR_BAD_ARGUMENT;
    }
    return detail::FailingWithoutMemory([&]() -> Status {
        std::shared_ptr<const formula::Program> program;
        if (Status status = formula::DecodeAtPointer(compiled, program)) {
            return status;
        }
        uint32_t handle = detail::RegisterObject(ObjectKind::Computation, Owner::Library, "computation");
        detail::FindObject(handle, ObjectKind::Computation)->shared = std::move(program);
        *computation = handle;
        return 0;
    });
}

// 2429 ComputeEvaluate: the formula's result for the open note, its type word first, in a
// block of the library's.
Status NOTESAPI ComputeEvaluate(uint32_t computation, uint32_t note, uint32_t* result, uint32_t* resultLength,
                                int32_t* noteMatches, int32_t* noteShouldBeDeleted, int32_t* noteModified) {
    if (const detail::ObjectRecord* open = detail::FindObject(note, ObjectKind::Note)) {
        detail::RecordFormulaEvaluated(open->labelId, computation);
    }
    if (auto injected = detail::EnterCall(ORDINAL_ComputeEvaluate, computation)) {
        return *injected;
    }
    const formula::Program* program = FindComputation(computation);
    if (program == nullptr) {
        return ERR_COMPUTATION_INVALID;
    }
    const detail::StoredNote* stored = detail::OpenNoteByHandle(note);
    if (stored == nullptr) {
        return ERR_NOTE_INVALID;
    }
    if (result == nullptr) {
        return ERR_BAD_ARGUMENT;
    }
    return detail::FailingWithoutMemory([&]() -> Status {
        std::vector<uint8_t>& bytes = ResultScratch();
        bool selects = true;
        if (const detail::StoredItem* item = formula::StoredResult(*program, stored)) {
            bytes.assign(item->bytes.begin(), item->bytes.end());
        } else {
            // Kept from cell to cell for its buffers; a value of a long list gives them back.
            static Value value;
            if (value.texts.capacity() > 256 || value.numbers.capacity() > 256 || value.times.capacity() > 256) {
                value = Value{};
            }
            if (Status status = formula::Evaluate(*program, stored, value)) {
                return status;
            }
            if (!EncodeValue(value, bytes)) {
                return ERR_FORMULA_TOO_LARGE;
            }
            selects = Selects(value);
        }
        if (bytes.size() > UINT32_MAX) {
            return ERR_FORMULA_TOO_LARGE;
        }
        const auto size = static_cast<uint32_t>(bytes.size());
        *result = detail::AllocEmptyBlock(Owner::Library, "formula result");
        // The block takes the bytes; the scratch takes the block's old buffer for next time.
        detail::BlockBytes(*result)->swap(bytes);
        if (resultLength != nullptr) {
            *resultLength = size;
        }
        PutFlag(noteMatches, selects);
        PutFlag(noteShouldBeDeleted, false);
        PutFlag(noteModified, false);  // formulas here never assign items
        return 0;
    });
}

// 2413 ComputeEnd: ends a computation.
Status NOTESAPI ComputeEnd(uint32_t computation) {
    if (auto injected = detail::EnterCall(ORDINAL_ComputeEnd, computation)) {
        return *injected;
    }
    detail::ObjectRecord* record = detail::FindObject(computation, ObjectKind::Computation);
    if (record == nullptr) {
        return ERR_COMPUTATION_INVALID;
    }
    detail::RecordComputationEnded(computation, record->shared);
    detail::UnregisterObject(computation);
    return 0;
}

}  // extern "C"
