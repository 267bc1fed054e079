#pragma once

#include <cstdint>

// A local date and time as a day count from 1899-12-30 with the time as the fraction, the
// form the stores and windows compute day boundaries and ranges in.
using TDateTime = double;

TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0);
void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute,
                    int& second);
// The local wall clock now.
TDateTime NowLocal();
// Midnight that starts the local day of t.
TDateTime StartOfDay(TDateTime t);

// Unix seconds of a local wall-clock time in the current time zone, daylight saving
// included. A wall-clock time that occurs twice (when clocks go back) takes its first
// occurrence; one that does not exist (when clocks go forward) moves on by the gap.
int64_t LocalDateTimeToUnix(TDateTime t);
// The local wall-clock time of a Unix second.
TDateTime UnixToLocalDateTime(int64_t seconds);
