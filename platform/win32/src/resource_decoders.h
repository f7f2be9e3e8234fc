// The decoders of the resource types the layer reads, each from one record's data. Each one
// checks every count, length and offset against the data and throws a ResourceFormatError
// at the first that does not fit.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "win32emu/resource_file.h"

namespace win32emu::detail {

// Keeps decoded texts and controls at fixed addresses for the directory's pointers.
struct DecodedStore {
    std::deque<std::string> texts;
    std::deque<std::vector<Win32EmuControlTemplate>> controls;
    std::deque<std::vector<Win32EmuVersionString>> versionStrings;
    std::deque<std::vector<uint16_t>> translations;

    const char* Keep(std::string text) {
        texts.push_back(std::move(text));
        return texts.back().c_str();
    }
};

// "dialog 100", "bitmap \"LOGO\"": what the errors name.
std::string Describe(const char* kind, const ResourceRecord& record);

Win32EmuDialogTemplate DecodeDialog(const ResourceRecord& record, DecodedStore& store);

// Adds the strings of one block (its id is the record's name) to `strings`.
void DecodeStringBlock(const ResourceRecord& record, DecodedStore& store, std::vector<Win32EmuString>& strings);

Win32EmuBitmap DecodeBitmap(const ResourceRecord& record);

Win32EmuVersionInfo DecodeVersion(const ResourceRecord& record, DecodedStore& store);

}  // namespace win32emu::detail
