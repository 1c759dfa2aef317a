// The widths and visible stand-ins of characters: known characters of every kind, then every code
// point against the Unicode data files the tables were made from (where they are installed).
#include "text/normal_form.h"
#include "text/text_width.h"
#include "text/unicode_tables.h"
#include "text/visible_character.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace nethist {
namespace {

TEST(ColumnWidth, KnownCharacters) {
    const struct {
        char32_t c;
        std::size_t width;
    } cases[] =
        {
            {U'A', 1},          {U'\u00FC', 1},     {U'\u0416', 1},
            {U'\u2588', 1},                                         // Latin, Cyrillic, block
            {U'\u0301', 0},     {U'\u20DD', 0},     {U'\uFE0F', 0}, // marks, selector
            {U'\u200B', 0},     {U'\u202E', 0},     {U'\uFEFF', 0},
            {U'\u00AD', 0}, // format characters
            {U'\u1100', 2},     {U'\u1161', 0},     {U'\u11A8', 0},
            {U'\uD7B0', 0}, // conjoining jamo
            {U'\uAC00', 2},     {U'\u6771', 2},     {U'\u3000', 2},
            {U'\uFF21', 2}, // wide and fullwidth
            {U'\u302A', 0},     {U'\U0001F600', 2}, {U'\U00020000', 2},
            {U'\U0003FFFD', 2}, {U'\uFF61', 1},     {U'\u0903', 1},
            {U'\U0010FFFF', 1}, // halfwidth, Mc
        };
    for (const auto& c : cases) {
        EXPECT_EQ(column_width(c.c), c.width) << std::hex << static_cast<unsigned>(c.c);
    }
}

TEST(VisibleCharacter, StandIns) {
    const struct {
        char32_t c;
        char32_t shown;
    } cases[] = {
        {0x00, 0x2400},    {0x1B, 0x241B},    {0x07, 0x2407},    {0x1F, 0x241F},   {0x7F, 0x2421},
        {0x80, 0xFFFD},    {0x9B, 0xFFFD},    {0x9F, 0xFFFD},    {0x2028, 0x2424}, {0x2029, 0x2424},
        {0x202A, 0xFFFD},  {0x202E, 0xFFFD},  {0x2066, 0xFFFD},  {0x2069, 0xFFFD}, {0x200E, 0xFFFD},
        {0x200F, 0xFFFD},  {0x061C, 0xFFFD},  {0x200B, 0xFFFD},  {0x200D, 0xFFFD}, {0xFEFF, 0xFFFD},
        {0xE0041, 0xFFFD}, // a tag character
        {0x3164, 0xFFFD},  {0x115F, 0xFFFD},  {0x1160, 0xFFFD},  {0xFFA0, 0xFFFD}, // Hangul fillers
        {0x034F, 0xFFFD},  {0xFE0F, 0xFFFD},  {0xE0100, 0xFFFD}, {0x2065, 0xFFFD}, {0x17B4, 0xFFFD},
        {0x1D173, 0xFFFD}, {0xE0FFF, 0xFFFD}, // other default-ignorable code points
        {U' ', U' '},      {U'~', U'~'},      {0xA0, 0xA0},      {0xFC, 0xFC},     {0x2400, 0x2400},
        {0x0301, 0x0301},  {0x6771, 0x6771},  {0xFFFD, 0xFFFD},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visible_character(c.c), c.shown) << std::hex << static_cast<unsigned>(c.c);
        if (c.shown != c.c) {
            EXPECT_EQ(column_width(c.shown), 1U) << "a stand-in takes one column";
        }
    }
}

// The values of a property of every code point, read from a file of the Unicode Character
// Database: "first..last;value" lines and the "# @missing:" defaults before them. A value is kept
// as its first three letters, which tell apart all the values looked at here.
struct property_file {
    // Entry 0 is what a code point has until a line sets it, because `values` starts as all zeros.
    std::vector<std::string> names{""};
    // One index into `names` for each code point up to U+10FFFF. An index is a single byte, so a
    // file may bring at most 255 different names besides entry 0.
    std::vector<unsigned char> values = std::vector<unsigned char>(0x110000);
    std::string version;
    bool found = false;

    // `c` must be below 0x110000, as the index is not checked.
    const std::string& of(char32_t c) const {
        return names[values[c]];
    }
    // `last` is included. A later call overwrites an earlier one, which is how a data line
    // replaces the default that a "@missing" line gave to a wider range.
    void set(unsigned long first, unsigned long last, const std::string& value) {
        const std::string name = value.substr(0, 3);
        std::size_t at = 0;
        while (at < names.size() && names[at] != name) {
            ++at;
        }
        if (at == names.size()) {
            names.push_back(name);
        }
        for (unsigned long c = first; c <= last && c < values.size(); ++c) {
            values[c] = static_cast<unsigned char>(at);
        }
    }
};

// Lines are applied in file order. A file that does not open comes back with `found` false, which
// the caller turns into a skipped test.
property_file read_property(const std::string& path) {
    property_file file;
    std::ifstream in(path);
    if (!in) {
        return file;
    }
    file.found = true;
    const std::regex version(R"(^#\s*[A-Za-z]+-(\d+\.\d+\.\d+)\.txt)");
    // The "@missing:" prefix is optional but a bare "#" is not accepted, so plain comment lines
    // match nothing. "1100..115F ; L" gives 1100, 115F and L; a line for one code point leaves the
    // second group unmatched.
    const std::regex entry(
        R"(^(?:#\s*@missing:\s*)?([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?\s*;\s*(\w+))");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        // Only the first line of the version's form is taken; after that the test on `empty()`
        // spares the search.
        if (file.version.empty() && std::regex_search(line, m, version)) {
            file.version = m[1].str();
        } else if (std::regex_search(line, m, entry)) {
            const unsigned long first = std::stoul(m[1].str(), nullptr, 16);
            const unsigned long last = m[2].matched ? std::stoul(m[2].str(), nullptr, 16) : first;
            file.set(first, last, m[3].str());
        }
    }
    return file;
}

// The code points that have the binary property `name` in a file of many properties, with the
// version the file names (empty when the file is missing).
std::vector<bool> read_flag(const std::string& path, const std::string& name,
                            std::string& version) {
    std::vector<bool> flags(0x110000);
    std::ifstream in(path);
    if (!in) {
        return flags;
    }
    const std::regex header(R"(^#\s*[A-Za-z]+-(\d+\.\d+\.\d+)\.txt)");
    const std::regex entry(R"(^([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?\s*;\s*(\w+))");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (version.empty() && std::regex_search(line, m, header)) {
            version = m[1].str();
        } else if (std::regex_search(line, m, entry) && m[3].str() == name) {
            const unsigned long first = std::stoul(m[1].str(), nullptr, 16);
            const unsigned long last = m[2].matched ? std::stoul(m[2].str(), nullptr, 16) : first;
            for (unsigned long c = first; c <= last; ++c) {
                flags[c] = true;
            }
        }
    }
    return flags;
}

TEST(UnicodeTables, AgreeWithTheDataFiles) {
    const std::string dir = UNICODE_DATA_DIR;
    const property_file width = read_property(dir + "/EastAsianWidth.txt");
    const property_file category = read_property(dir + "/extracted/DerivedGeneralCategory.txt");
    const property_file hangul = read_property(dir + "/HangulSyllableType.txt");
    std::string ignorable_version;
    const std::vector<bool> ignorable = read_flag(
        dir + "/DerivedCoreProperties.txt", "Default_Ignorable_Code_Point", ignorable_version);
    if (!width.found || !category.found || !hangul.found || ignorable_version.empty()) {
        GTEST_SKIP() << "the Unicode data files are not in " << dir
                     << " (Debian: apt-get install unicode-data)";
    }
    if (width.version != unicode_tables::version) {
        GTEST_SKIP() << "the tables are of Unicode " << unicode_tables::version
                     << ", the data files in " << dir << " of " << width.version
                     << ": unicode_tables.py makes the tables anew";
    }
    std::size_t wrong = 0;
    for (char32_t c = 0; c < 0x110000 && wrong < 20; ++c) {
        const std::string& gc = category.of(c);
        const std::string& hst = hangul.of(c);
        const std::string& eaw = width.of(c);
        const bool format = gc == "Cf";
        const bool zero = gc == "Mn" || gc == "Me" || format || hst == "V" || hst == "T";
        const std::size_t columns = zero ? 0 : eaw == "W" || eaw == "F" ? 2 : 1;
        char32_t shown = c;
        if (c < 0x20 || c == 0x7F) {
            shown = c == 0x7F ? 0x2421 : 0x2400 + c;
        } else if (gc == "Zl" || gc == "Zp") {
            shown = 0x2424;
        } else if (gc == "Cc" || format || ignorable[c]) {
            shown = 0xFFFD;
        }
        const bool right = column_width(c) == columns && visible_character(c) == shown;
        EXPECT_TRUE(right) << std::hex << static_cast<unsigned>(c) << " " << gc << " " << eaw << " "
                           << hst;
        wrong += right ? 0 : 1;
    }
}

// Every canonical combining class and decomposition of UnicodeData.txt, and every exclusion from
// composition of DerivedNormalizationProps.txt, in the tables.
TEST(UnicodeTables, NormalisationAgreesWithTheDataFiles) {
    const std::string dir = UNICODE_DATA_DIR;
    std::string version;
    const std::vector<bool> excluded =
        read_flag(dir + "/DerivedNormalizationProps.txt", "Full_Composition_Exclusion", version);
    std::ifstream data(dir + "/UnicodeData.txt");
    if (version.empty() || !data) {
        GTEST_SKIP() << "the Unicode data files are not in " << dir;
    }
    if (version != unicode_tables::version) {
        GTEST_SKIP() << "the tables are of Unicode " << unicode_tables::version << ", the files of "
                     << version;
    }
    std::vector<unsigned> classes(0x110000);
    std::vector<unicode_tables::decomposition> decompositions;
    std::string line;
    while (std::getline(data, line)) {
        std::vector<std::string> fields;
        std::size_t at = 0;
        for (std::size_t end; (end = line.find(';', at)) != std::string::npos; at = end + 1) {
            fields.push_back(line.substr(at, end - at));
        }
        const auto code = static_cast<char32_t>(std::stoul(fields[0], nullptr, 16));
        classes[code] = static_cast<unsigned>(std::stoul(fields[3]));
        if (!fields[5].empty() && fields[5][0] != '<') {
            std::size_t used = 0;
            const auto first = static_cast<char32_t>(std::stoul(fields[5], &used, 16));
            const bool two = used < fields[5].size();
            const auto second =
                two ? static_cast<char32_t>(std::stoul(fields[5].substr(used), nullptr, 16)) : 0;
            decompositions.push_back(
                {code, first, second, static_cast<unsigned char>(two && !excluded[code] ? 1 : 0)});
        }
    }
    std::size_t wrong = 0;
    for (char32_t c = 0; c < 0x110000 && wrong < 20; ++c) {
        const bool right = combining_class(c) == classes[c];
        EXPECT_TRUE(right) << std::hex << static_cast<unsigned>(c);
        wrong += right ? 0 : 1;
    }
    ASSERT_EQ(decompositions.size(), std::size(unicode_tables::decompositions));
    for (std::size_t i = 0; i < decompositions.size() && wrong < 20; ++i) {
        const auto& want = decompositions[i];
        const auto& have = unicode_tables::decompositions[i];
        const bool right = want.code == have.code && want.first == have.first &&
                           want.second == have.second && want.composes == have.composes;
        EXPECT_TRUE(right) << std::hex << static_cast<unsigned>(want.code);
        wrong += right ? 0 : 1;
    }
}

} // namespace
} // namespace nethist
