// The host run as a user runs it: a temporary folder per test, and the placeholders the
// tables of runs use for it, the sources and the fixtures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_runner.h"

namespace hosttest {

namespace fs = std::filesystem;

inline constexpr int kNoPage = -1;   // the run must leave no page
inline constexpr int kAnyPage = -2;  // a page may be left; its rows do not matter

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

inline std::string ReadFile(const fs::path& path) {
    return hosttest::ReadWholeFile(path.string());
}

inline int DataRows(const std::string& page) {
    int rows = 0;
    for (std::size_t at = page.find("<tr>"); at != std::string::npos; at = page.find("<tr>", at + 4)) {
        ++rows;
    }
    return rows - 1;  // the title row
}

class HostRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "hostrun-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // {dir}: this test's folder; {src}: the sources; {fixtures}: this folder's fixtures.
    std::string Expand(const std::string& text) const {
        std::string out = Replace(text, "{dir}", dir_.string());
        out = Replace(out, "{src}", TABULOR_SOURCE_DIR);
        out = Replace(out, "{fixtures}", TABULOR_FIXTURES_DIR);
        out = Replace(out, "{core}", TABULOR_CORE_PATH);
        out = Replace(out, "{cut}", TABULOR_CUT_RESOURCES_PATH);
        return out;
    }

    std::vector<std::string> ExpandAll(const std::vector<std::string>& args) const {
        std::vector<std::string> out;
        for (const std::string& arg : args) {
            out.push_back(Expand(arg));
        }
        return out;
    }

    fs::path dir_;
};

}  // namespace hosttest
