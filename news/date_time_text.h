// The date and time of a news item as text, in the board's formats
// (BoardOptions.Date_Fmt and Time_Fmt, 0 to 5). Examples for 3 December 1988,
// 16:30:57.89:
//
//   Date_Fmt  0 December 3, 1988   1 3 Dec 88   2 12-3-88
//             3 12/3/88            4 3/12/88    5 12/03/88
//   Time_Fmt  0 16:30:57.89        1 16:30:57   2 4:30 PM
//             3 4:30p              4 4:30       5 16:30
//
// Date separators are fixed. The time separator (":" unless the locale's
// time format uses another) and the decimal sign (the locale's decimal
// point) come from the environment's locale. Dates are at most 18
// characters, times at most 11. A format number outside 0..5 is taken as 0.
#pragma once

#include <string>

// A moment broken down as the texts need it.
struct NewsMoment {
  int year;        // four digits, e.g. 1988
  int month;       // 1..12
  int day;         // 1..31
  int hour;        // 0..23
  int minute;      // 0..59
  int second;      // 0..59
  int hundredths;  // 0..99
};

// The present local time from the system clock.
NewsMoment NEWSNOW();

// The texts of a given moment, with a given separator and decimal sign.
std::string DATETEXTOF(int fmt, const NewsMoment& t);
std::string TIMETEXTOF(int fmt, const NewsMoment& t, char separator, char decimal);

// The locale's time separator and decimal sign (':' and '.' by default),
// taken from the environment (LC_ALL, LC_TIME, LC_NUMERIC, LANG) once.
char TIMESEPARATOR();
char DECIMALSIGN();

// The separator of a locale's time format (nl_langinfo T_FMT): the character
// after the hour directive, ':' when there is none ("%T", "%r").
char TIMESEPARATOROF(const char* timeFormat);

// The present date and time in format fmt.
std::string DATETEXT(int fmt);
std::string TIMETEXT(int fmt);
