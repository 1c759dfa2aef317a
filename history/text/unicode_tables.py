#!/usr/bin/env python3
"""Writes unicode_tables.h, the character tables of nethist's text, from Unicode's data files.

    python3 unicode_tables.py [DATA_DIR [OUTPUT]]

DATA_DIR holds the files of the Unicode Character Database as Debian's unicode-data package
installs them (default /usr/share/unicode): EastAsianWidth.txt, extracted/DerivedGeneralCategory.txt,
HangulSyllableType.txt, DerivedCoreProperties.txt, DerivedNormalizationProps.txt and
UnicodeData.txt. OUTPUT defaults to unicode_tables.h beside this script.

The tables of ranges, each a sorted list of ranges of code points that neither overlap nor touch:
  zero_width    the characters a terminal gives no column: nonspacing and enclosing marks (general
                category Mn, Me), format characters (Cf), and the medial vowels and final
                consonants of Hangul's conjoining jamo (Hangul_Syllable_Type V, T), which join the
                leading consonant before them into one syllable
  double_width  East Asian wide and fullwidth characters (East_Asian_Width W, F) but for those of
                no width
  invisible     the format characters (Cf) and the default-ignorable code points
                (Default_Ignorable_Code_Point): invisible, they steer how the text around them is
                shown (the bidirectional controls among them) or stand for nothing (the Hangul
                fillers, the variation selectors)
The tables of normalisation form C (UnicodeData.txt, DerivedNormalizationProps.txt):
  combining_classes  the ranges of characters of one canonical combining class other than 0, with
                     that class
  decompositions     every canonical decomposition mapping of one step (to one character or two),
                     sorted by character, each marked when the pair composes back to it (the
                     character is no Full_Composition_Exclusion); Hangul syllables are composed and
                     decomposed by their arithmetic instead
"""

import os
import re
import sys

LINE = re.compile(r"^([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?\s*;\s*([A-Za-z_]+)")
MISSING = re.compile(r"^#\s*@missing:\s*([0-9A-F]{4,6})\.\.([0-9A-F]{4,6})\s*;\s*([A-Za-z_]+)")
VERSION = re.compile(r"^#\s*[A-Za-z]+-(\d+\.\d+\.\d+)\.txt")


def read_property(path):
    """The value of every code point (a list of 0x110000) and the version the file names."""
    values = [None] * 0x110000
    version = None
    with open(path, encoding="utf-8") as data:
        for line in data:
            found = VERSION.match(line)
            if found and version is None:
                version = found.group(1)
            found = MISSING.match(line)
            if found:
                first, last = int(found.group(1), 16), int(found.group(2), 16)
                values[first:last + 1] = [found.group(3)] * (last - first + 1)
                continue
            found = LINE.match(line)
            if found:
                first = int(found.group(1), 16)
                last = int(found.group(2), 16) if found.group(2) else first
                values[first:last + 1] = [found.group(3)] * (last - first + 1)
    return values, version


def read_flag(path, name):
    """Whether each code point has the binary property `name` of a file of many properties."""
    flags = [False] * 0x110000
    version = None
    with open(path, encoding="utf-8") as data:
        for line in data:
            found = VERSION.match(line)
            if found and version is None:
                version = found.group(1)
            found = LINE.match(line)
            if found and found.group(3) == name:
                first = int(found.group(1), 16)
                last = int(found.group(2), 16) if found.group(2) else first
                flags[first:last + 1] = [True] * (last - first + 1)
    return flags, version


def read_unicode_data(path):
    """The canonical combining class of every code point and its canonical decomposition mapping
    (a tuple of one or two code points, or None)."""
    classes = [0] * 0x110000
    decomposition = [None] * 0x110000
    with open(path, encoding="utf-8") as data:
        for line in data:
            fields = line.split(";")
            code = int(fields[0], 16)
            classes[code] = int(fields[3])
            if fields[5] and not fields[5].startswith("<"):
                decomposition[code] = tuple(int(part, 16) for part in fields[5].split())
    return classes, decomposition


def class_ranges(classes):
    """The ranges of consecutive code points of one combining class other than 0."""
    result = []
    for code, value in enumerate(classes):
        if value == 0:
            continue
        if result and result[-1][1] == code - 1 and result[-1][2] == value:
            result[-1][1] = code
        else:
            result.append([code, code, value])
    return result


def ranges(flags):
    """The ranges of the code points whose flag is set."""
    result = []
    start = None
    for code, flag in enumerate(flags + [False]):
        if flag and start is None:
            start = code
        elif not flag and start is not None:
            result.append((start, code - 1))
            start = None
    return result


def table(name, comment, code_ranges):
    lines = ["// " + comment, "inline constexpr code_range %s[] = {" % name]
    per_line = 4
    for at in range(0, len(code_ranges), per_line):
        row = code_ranges[at:at + per_line]
        lines.append("    " + " ".join("{0x%04X, 0x%04X}," % r for r in row))
    lines.append("};")
    return "\n".join(lines)


def class_table(class_ranges_found):
    lines = ["// Canonical combining classes other than 0, by ranges of one class.",
             "inline constexpr class_range combining_classes[] = {"]
    per_line = 3
    for at in range(0, len(class_ranges_found), per_line):
        row = class_ranges_found[at:at + per_line]
        lines.append("    " + " ".join("{0x%04X, 0x%04X, %d}," % tuple(r) for r in row))
    lines.append("};")
    return "\n".join(lines)


def decomposition_table(decomposition, excluded):
    lines = ["// Canonical decompositions of one step (second 0 for one character), sorted; composes:",
             "// the pair composes back to the character.",
             "inline constexpr decomposition decompositions[] = {"]
    entries = []
    for code, parts in enumerate(decomposition):
        if parts is None:
            continue
        if len(parts) == 1:
            entries.append((code, parts[0], 0, 0))
        else:
            entries.append((code, parts[0], parts[1], 0 if excluded[code] else 1))
    per_line = 3
    for at in range(0, len(entries), per_line):
        row = entries[at:at + per_line]
        lines.append("    " + " ".join("{0x%04X, 0x%04X, 0x%04X, %d}," % e for e in row))
    lines.append("};")
    return "\n".join(lines)


def main():
    data_dir = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "unicode_tables.h")

    width, width_version = read_property(os.path.join(data_dir, "EastAsianWidth.txt"))
    category, category_version = read_property(
        os.path.join(data_dir, "extracted", "DerivedGeneralCategory.txt"))
    hangul, hangul_version = read_property(os.path.join(data_dir, "HangulSyllableType.txt"))
    ignorable, ignorable_version = read_flag(os.path.join(data_dir, "DerivedCoreProperties.txt"),
                                             "Default_Ignorable_Code_Point")
    excluded, excluded_version = read_flag(
        os.path.join(data_dir, "DerivedNormalizationProps.txt"), "Full_Composition_Exclusion")
    classes, decomposition = read_unicode_data(os.path.join(data_dir, "UnicodeData.txt"))
    versions = {width_version, category_version, hangul_version, ignorable_version,
                excluded_version}
    if len(versions) != 1 or None in versions:
        sys.exit("unicode_tables.py: the data files are of different versions: %s" % versions)
    version = versions.pop()

    invisible = [c == "Cf" or i for c, i in zip(category, ignorable)]
    zero = [c in ("Mn", "Me", "Cf") or h in ("V", "T") for c, h in zip(category, hangul)]
    double = [w in ("W", "F") and not z for w, z in zip(width, zero)]

    # Below U+0300 every character is a starter that nothing after it composes with, and is its own
    # normal form C: text of such characters alone is left as it is.
    composes_with = {parts[1] for code, parts in enumerate(decomposition)
                     if parts is not None and len(parts) == 2 and not excluded[code]}
    stable_below = 0x300
    assert min(composes_with) >= stable_below
    assert all(classes[code] == 0 and (decomposition[code] is None or not excluded[code])
               for code in range(stable_below))

    text = "\n\n".join([
        "// The character tables of the text, from the files of Unicode %s: generated by\n"
        "// text/unicode_tables.py from Debian's unicode-data package; run it again for a new version\n"
        "// of Unicode instead of editing this file.\n"
        "#pragma once\n\n"
        "#include <cstddef>\n\n"
        "namespace nethist::unicode_tables {\n\n"
        "// A range of code points, both ends in it.\n"
        "struct code_range {\n"
        "    char32_t first;\n"
        "    char32_t last;\n"
        "};\n\n"
        "// True when `c` is in one of the ranges of `table` (sorted, apart): a binary search.\n"
        "template <std::size_t n> constexpr bool contains(const code_range (&table)[n], char32_t c) {\n"
        "    std::size_t low = 0;\n"
        "    std::size_t high = n;\n"
        "    while (low < high) {\n"
        "        const std::size_t middle = low + (high - low) / 2;\n"
        "        if (c < table[middle].first) {\n"
        "            high = middle;\n"
        "        } else if (c > table[middle].last) {\n"
        "            low = middle + 1;\n"
        "        } else {\n"
        "            return true;\n"
        "        }\n"
        "    }\n"
        "    return false;\n"
        "}\n\n"
        "// A range of code points of one canonical combining class.\n"
        "struct class_range {\n"
        "    char32_t first;\n"
        "    char32_t last;\n"
        "    unsigned char combining_class;\n"
        "};\n\n"
        "// A canonical decomposition: `code` into `first` and `second` (0 when it is one character),\n"
        "// and whether the two compose back into `code`.\n"
        "struct decomposition {\n"
        "    char32_t code;\n"
        "    char32_t first;\n"
        "    char32_t second;\n"
        "    unsigned char composes; // 1 or 0\n"
        "};\n\n"
        "// The version of Unicode the tables are made from.\n"
        "inline constexpr char version[] = \"%s\";\n\n"
        "// Text of characters below this one alone is its own normal form C.\n"
        "inline constexpr char32_t normal_below = 0x%04X;\n\n"
        "// clang-format off" % (version, version, stable_below),
        table("zero_width",
              "No column: marks (Mn, Me), format characters (Cf), Hangul medial and final jamo.",
              ranges(zero)),
        table("double_width", "Two columns: East Asian wide and fullwidth (W, F).",
              ranges(double)),
        table("invisible", "Format characters (Cf) and default-ignorable code points.",
              ranges(invisible)),
        class_table(class_ranges(classes)),
        decomposition_table(decomposition, excluded),
        "// clang-format on\n\n} // namespace nethist::unicode_tables\n",
    ])
    with open(output, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


if __name__ == "__main__":
    main()
