/*
 * Checks how settings texts are read into the 18 slots and how the slots are printed. Temporary
 * files feed read_slot_pieces and take the listing, and the comparisons are exact down to newlines
 * and tabs.
 */
#include "settings.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

// Every slot starts as "default", so one that a short text never reaches can be told from one that
// was read. The first text may fill slots 0 to 7, the second slots 8 to 17.
selection_slots loaded(const std::string& range_bytes, const std::string& single_bytes) {
    selection_slots slots;
    for (auto& slot : slots) {
        slot = "default";
    }
    const auto load = [&slots](const std::string& bytes, std::size_t first, std::size_t count) {
        std::FILE* file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        read_slot_pieces(file, slots, first, count);
        std::fclose(file);
    };
    load(range_bytes, 0, 8);
    load(single_bytes, 8, 10);
    return slots;
}

TEST(Settings, PiecesOfElevenCharactersKeepTheirNewline) {
    // The 15 digits split into 11 and then "2345" with its newline, so six lines make seven pieces
    // and slot 7 keeps its default.
    const selection_slots slots =
        loaded("10\r\n20\n30\n\n123456789012345\nlast", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n");
    EXPECT_EQ(slots[0], "10\n");
    EXPECT_EQ(slots[1], "20\n");
    EXPECT_EQ(slots[2], "30\n");
    EXPECT_EQ(slots[3], "\n");
    EXPECT_EQ(slots[4], "12345678901");
    EXPECT_EQ(slots[5], "2345\n");
    EXPECT_EQ(slots[6], "last");
    EXPECT_EQ(slots[7], "default");
    EXPECT_EQ(slots[8], "1\n");
    EXPECT_EQ(slots[17], "10\n"); // the eleventh and twelfth lines are never read
}

TEST(Settings, ALineOfElevenCharactersLeavesItsNewlineAsAPiece) {
    const selection_slots slots = loaded("12345678901\nnext\n", "");
    EXPECT_EQ(slots[0], "12345678901");
    EXPECT_EQ(slots[1], "\n");
    EXPECT_EQ(slots[2], "next\n");
    EXPECT_EQ(slots[8], "default");
}

TEST(Settings, ListingIsTheDateLineThenEverySlotAndATab) {
    selection_slots slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i] = std::to_string(i);
    }
    // A newline kept in a slot is printed before that slot's tab.
    slots[1] = "x\n";
    std::FILE* out = std::tmpfile();
    print_settings_listing(slots, out);
    std::rewind(out);
    char buffer[256] = {};
    const std::size_t size = std::fread(buffer, 1, sizeof buffer, out);
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, size),
              "02/10/94\n0\tx\n\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t");
}

} // namespace
} // namespace vantor
