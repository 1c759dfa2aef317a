// A text field of a CSV row, quoted as RFC 4180 says: for the rows of the calls and of a summary,
// for the health table's CSV, and for the forms of the names that the call writers keep.
#pragma once

#include <string>
#include <string_view>

namespace nethist {

// A CSV field: quoted when it holds a comma, a quote or a line end, its quotes doubled.
std::string csv_field(std::string_view text);
// The same written at `at`, which has room for twice the text and two quotes; gives the end.
char* put_csv_field(char* at, std::string_view text);

} // namespace nethist
