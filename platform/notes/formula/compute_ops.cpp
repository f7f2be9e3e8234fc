// 2412 ComputeStart, 2429 ComputeEvaluate, 2413 ComputeEnd. A computation keeps the
// decoded program in its registry record (shared with the table of programs decoded
// lately, never changed): the caller may free the compiled block while it lives.
#include "activity_record.h"
#include "call_gate.h"
#include "evaluator.h"
#include "memory_guard.h"
#include "memory_internal.h"
#include "note_model.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "pointer_block.h"
#include "registry.h"
#include "stored_result.h"
#include "value_ops.h"

using namespace notescore;

namespace {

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
