// 2040 FormulaCompile and 2045 FormulaDecompile.
#include <cstring>

#include "activity_record.h"
#include "call_gate.h"
#include "compiler.h"
#include "formula_cache.h"
#include "memory_guard.h"
#include "memory_internal.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "pointer_block.h"

using namespace notescore;

namespace {

void Put(uint16_t* out, uint16_t value) {
    if (out != nullptr) {
        *out = value;
    }
}

}  // namespace

extern "C" {

Status NOTESAPI FormulaCompile(const char* name, uint16_t nameLength, const char* text, uint16_t textLength,
                               uint32_t* formula, uint16_t* compiledLength, uint16_t* errorStatus,
                               uint16_t* errorLine, uint16_t* errorColumn, uint16_t* errorOffset,
                               uint16_t* errorLength) {
    // Recorded ahead of the injection and the argument checks, so calls that end there are
    // recorded too.
    detail::RecordFormulaCompile(text, textLength);
    if (auto injected = detail::EnterCall(ORDINAL_FormulaCompile, 0)) {
        return *injected;
    }
    (void)name;  // a formula's name only labels it; the compiled form does not keep it
    (void)nameLength;
    // A null text is accepted only with length 0 and then compiles as an empty source.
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
                // Looked up again because compiled ends with this block; bytes must point at the
                // cache's own copy, which stays in place until another source takes the slot.
                bytes = formula::RecentCompile(source);
            }
        }
        // Written on success as well, as zeros, so a caller's variables do not keep an earlier
        // error. Sources that fail are not remembered and are compiled afresh, which fills error
        // each time.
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
        // The length is reported in 16 bits: 65535 characters pass, 65536 are refused before a
        // block is allocated.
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

}  // extern "C"
