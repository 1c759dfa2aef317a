/*
 * Checks the line that shows a selection by parsing argument lists and comparing the whole text.
 * Each list goes through parse_selection and then selection_line, so a change in either step makes
 * a case fail.
 */
#include "run_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantor {
namespace {

std::string line_for(std::vector<std::string_view> args) {
    return selection_line(parse_selection(args));
}

TEST(Selection, LineShowsTheArgumentsAndTheirDefaults) {
    // The start date is what follows the switch letter; end date, network and node come by
    // position, and texts after the fourth are ignored. A lone + or - as node reads Long DX or
    // Local, while +5 stays as typed.
    const struct {
        std::vector<std::string_view> args;
        const char* expected;
    } cases[] = {
        {{"-A"}, "Start:      End: -     Network: ALL     Node(s): ALL\n"},
        {{"-R93/03/01", "93/03/31", "-", "+"},
         "Start: 93/03/01     End: 93/03/31     Network: ALL     Node(s): Long DX\n"},
        {{"-a", "-", "Star", "-"}, "Start:      End: -     Network: Star     Node(s): Local\n"},
        {{"-A", "-", "-", "123"}, "Start:      End: -     Network: ALL     Node: 123\n"},
        {{"-A", "-", "-", "+5"}, "Start:      End: -     Network: ALL     Node(s): +5\n"},
        {{"-A", "93/03/01"}, "Start:      End: 93/03/01     Network: ALL     Node(s): ALL\n"},
        {{"-A", "1", "2", "3", "4", "5"}, "Start:      End: 1     Network: 2     Node: 3\n"},
        {{"-A", "-", "-", ""}, "Start:      End: -     Network: ALL     Node(s): ALL\n"},
        // Over-long texts are shortened to the capacities of their fields.
        {{"-A1234567890123", "abcdefghijkl", "NetworkNameOfTwenty!", "12345678"},
         "Start: 123456789     End: abcdefghi     Network: NetworkNameOfTw     Node: 1234567\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line_for(c.args), c.expected);
    }
}

} // namespace
} // namespace vantor
