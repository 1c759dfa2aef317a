// The progress line: shown once a run has taken a second, with the archive's name as the outputs
// show outside text, and cleared at the end.
#include "output/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace nethist {
namespace {

std::string written(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    return text;
}

TEST(ProgressLine, ShowsTheNameSafelyAndClearsIt) {
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    {
        progress_line progress(terminal, "x\x1B]0;PWN\x07\xE2\x80\xAE.vtb", 200);
        progress.update(50); // before a second has passed: nothing
        EXPECT_EQ(written(terminal), "");
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        std::fseek(terminal, 0, SEEK_END);
        progress.update(100);
        progress.update(100); // the same share again: nothing more
    }
    const std::string line = "nethist:  50% of x\u241B]0;PWN\u2407\uFFFD.vtb read";
    // Cleared by as many spaces as the line takes columns.
    EXPECT_EQ(written(terminal), line + "\r\r" + std::string(36, ' ') + "\r");
    std::fclose(terminal);
}

} // namespace
} // namespace nethist
