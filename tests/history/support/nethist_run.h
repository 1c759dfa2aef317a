// nethist run by the end-to-end suites: in a fresh scratch directory holding the given files, its
// standard output, standard error and exit status compared byte for byte, and every file it
// leaves compared with those it was given. The suites define NETHIST_PATH, the program built.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "records.h"

namespace history_test {

inline const std::filesystem::path nethist_program = NETHIST_PATH;

struct expected_run {
    int status;
    std::string out;
    std::string err;
};

// Runs nethist with `args` on the files and checks what it printed and that it changed none of
// them.
inline void expect_run(const e2e::file_map& files, const std::vector<std::string>& args,
                       const expected_run& expected) {
    e2e::scratch_dir dir;
    dir.write_all(files);
    const e2e::run_result result = e2e::run(nethist_program, args, dir.path());
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
    EXPECT_EQ(dir.files(), files);
}

} // namespace history_test
