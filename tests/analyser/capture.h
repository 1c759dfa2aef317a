// Runs the analyser's stages against temporary files instead of report.net and the console.
#pragma once

#include <cstdio>
#include <string>

#include "run_state.h"
#include "scratch.h"

namespace vantor::testing {

// Gives the tests a clock that stands still and files that vanish on closing, so that reports can
// be compared letter for letter. A capture lends its state to a stage and then reads back what the
// stage wrote.
inline platform::local_time fixed_time() {
    return {.year = 1994, .month = 3, .day = 3, .hour = 9, .minute = 5, .second = 7};
}

// The rewind puts the position back at the start, where reading has to begin; the caller closes
// the file.
inline std::FILE* file_holding(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

struct capture {
    run_state state;
    capture(int round_times = 0, int day_count = 1) {
        state.round_times = round_times;
        state.day_count = day_count;
        state.report_file = std::tmpfile();
        state.console = std::tmpfile();
        state.local_time = fixed_time;
    }
    ~capture() {
        std::fclose(state.report_file);
        std::fclose(state.console);
    }
    // A copy would close the same two files a second time.
    capture(const capture&) = delete;
    capture& operator=(const capture&) = delete;
    std::string report() const {
        return test_support::stream_text(state.report_file);
    }
    std::string console() const {
        return test_support::stream_text(state.console);
    }
};

} // namespace vantor::testing
