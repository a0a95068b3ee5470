// The web page of a conference's news: the picture the View decoder makes
// of the colour-code bulletin (export/layouts/bulletin_decode.h), cell by cell, as a
// caller's terminal shows it.
//
//   <title> and <h1>   board name and conference
//   per item           an <article> with the item's title as an <h2> (for
//                      screen readers and search engines; the bulletin shows
//                      the title itself, so the heading is kept off the
//                      screen) and a <pre> of the item's rows
//   cells              runs of one attribute in a <span> of classes fN
//                      (foreground 0-15), bN (background 0-7) and k (blink,
//                      a CSS animation, steady under prefers-reduced-motion);
//                      the page's own colours are those of attribute 0x07
//
//   grid               80 columns of one monospace face (DejaVu Sans Mono,
//                      else Noto Sans Mono, else the platform's), rows of one
//                      pitch: a run's background is exactly its row, and the
//                      box and block glyphs reach from row to row; the size
//                      follows the viewport's width in columns of whole
//                      pixels (no sideways scroll at 360 px), up to 9 px
//                      columns of 15 px type
//
// HTML5, UTF-8, one file: the style sheet is inline, there is no script and
// nothing is loaded from elsewhere (the faces are the reader's own, by
// local()). Every text is escaped (web_text.h). Blank cells in black at the
// end of a row are left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "export/layouts/bulletin_decode.h"

struct WebPageItem {
  std::string title;    // code page 437, trailing blanks removed
  size_t firstRow = 0;  // its first row in the picture
};

struct WebPageText {
  std::string board;       // board name, code page 437
  std::string conference;  // conference name, or how to name it
};

// The page. Item i shows rows [firstRow(i), firstRow(i+1)), the last one to
// the end; rows before the first item's go with it. firstRow must not
// decrease. Without items the whole picture is one block.
std::string WEBPAGE(const WebPageText& text, const BulletinPicture& pic,
                    const std::vector<WebPageItem>& items);

// The CSS colour of PC colour 0-15 ("#AA5500" for brown).
const char* WEBCOLOUR(int pc);
