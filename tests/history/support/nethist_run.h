// nethist run by the end-to-end suites: in a fresh scratch directory holding the given files, its
// standard output, standard error and exit status compared byte for byte, and every file it
// leaves compared with those it was given. The suites define NETHIST_PATH, the program built.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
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

// A case of a table of runs of nethist: the name gtest lists it by, the arguments, and the exit
// status, standard output and standard error the run must give.
struct run_case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

inline void PrintTo(const run_case& c, std::ostream* os) {
    *os << c.name;
}

// The case's name as its test's (INSTANTIATE_TEST_SUITE_P).
inline std::string case_name(const testing::TestParamInfo<run_case>& info) {
    return info.param.name;
}

} // namespace history_test
