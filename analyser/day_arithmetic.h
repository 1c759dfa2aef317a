// Day arithmetic on (day, month, year) triples. Years are plain numbers: the operations know
// nothing of centuries, so 0 and 96 are leap years like 2000 and 1996, and 1900 is not.
#pragma once

namespace vantor {

// 1 for a leap year, 0 otherwise.
int is_leap_year(int year);

// The day's number within its year: 1 January is 1, 31 December 365 or 366. The day is not
// checked against the month's length; a month outside 0-13 contributes no days of its own.
int day_of_year(int day, int month, int year);

// Days from the earlier of two dates to the later one: 0 for the same date, never negative,
// the same with the dates in either order.
int days_between(int day1, int month1, int year1, int day2, int month2, int year2);

// The year of a two-digit year number from a log: 80-99 are 1980-1999, 0-79 are 2000-2079.
// Other numbers (what a garbled date field converts to) are returned unchanged.
int century_year(int two_digit_year);

} // namespace vantor
