// The colour samples of the three bulletin layouts: a window at rows 9-22,
// cols 19-77 (sample box type and border colour, window colour 7) showing
// the layout in the colours BoardOptions holds when it is drawn. Every
// line starts at inside column 1; a line longer than the window is cut at
// its frame. Samples stack as the menus do: each show opens one window,
// each hide closes the last one opened.
#pragma once
#include <string_view>

inline constexpr int kSampleTop = 9, kSampleLeft = 19, kSampleBottom = 22, kSampleRight = 77;

// The Simple sample; the present date and time come as text in the board's
// formats (the caller forms them).
void SHOWSIMPLE(std::string_view dateText, std::string_view timeText);
// The Printer paper sample, with its fixed example values.
void SHOWPAPER();
// The Header sample.
void SHOWHEADER();
// Closes the sample window the matching show opened; nothing when none is
// open. A show whose window could not open drew nothing, and its hide
// closes nothing.
void HIDESAMPLE();
