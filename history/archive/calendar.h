// Civil dates of the proleptic Gregorian calendar as day numbers, and the century window of the
// archive's two-digit years.
#pragma once

#include <string>

namespace nethist {

struct civil_date {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
};

// The years of the archive's two-digit years are placed by century_window::full_year.
int days_in_month(int year, int month);

// Days since 1970-01-01 (negative before it), and back.
int day_number(civil_date date);
civil_date date_of_day(int day_number);

// 0 for Monday to 6 for Sunday.
int weekday_of_day(int day_number);

// "1994-03-14"
std::string iso_date(civil_date date);
std::string iso_date_of_day(int day_number);

} // namespace nethist
