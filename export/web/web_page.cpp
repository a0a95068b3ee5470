#include "export/web/web_page.h"

#include <algorithm>

#include "export/web/web_text.h"

namespace {

constexpr const char* kPalette[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA",
                                      "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
                                      "#555555", "#5555FF", "#55FF55", "#55FFFF",
                                      "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// The grid's faces, each with the ascent and descent (per cent of the em)
// that put its box and block glyphs' bottom on the row's bottom and its top
// at or above the row's top: with no line gap the glyphs of one row touch
// the next row's, and a descender stays on its own row. The row pitch is
// kPitch em, rounded down to a whole pixel, below every face's box height
// (DejaVu 1.188 em, Noto 1.225 em): the glyphs overlap the row above by a
// little rather than leave a gap, whatever the rounding.
// Each face is also scaled to a column of exactly 0.6 em (DejaVu's is
// 0.602), and the type sized for columns of whole pixels: runs of blocks
// and lines then show no seam where two glyphs' edges meet.
struct GridFace {
  const char* family;  // the page's own name for it
  const char* local;   // the installed faces it stands for, as CSS local()
  const char* size;
  const char* ascent;
  const char* descent;
};
constexpr const char* kPitch = "1.15em";
constexpr GridFace kGridFaces[] = {
    {"Korvelan DejaVu", "local(\"DejaVu Sans Mono\"),local(\"DejaVuSansMono\")", "99.66%",
     "90%", "25%"},
    {"Korvelan Noto", "local(\"Noto Sans Mono Regular\"),local(\"NotoSansMono-Regular\")",
     "100%", "90.4%", "24.6%"},
};
// Faces that carry every box and block glyph of code page 437, by their
// own names: where the rules above do not apply (a browser without metric
// overrides), and the page's heading.
constexpr const char* kFaces =
    "\"DejaVu Sans Mono\",\"Noto Sans Mono\",Menlo,Consolas,\"Lucida Console\",monospace";

std::string styleSheet() {
  std::string css;
  std::string grid;
  for (const GridFace& f : kGridFaces) {
    css += std::string("@font-face{font-family:\"") + f.family + "\";src:" + f.local +
           ";size-adjust:" + f.size + ";ascent-override:" + f.ascent +
           ";descent-override:" + f.descent + ";line-gap-override:0%}\n";
    grid += std::string("\"") + f.family + "\",";
  }
  grid += kFaces;
  // Columns of whole pixels, 80 of them at most 94% of the viewport: no
  // sideways scroll down to a phone's, 9 px (15 px type) at a desk. A
  // phone's browser is kept from enlarging the text past that.
  css += std::string("body{margin:0;padding:min(1rem,2vw);padding:min(1rem,round(down,2vw,1px));"
                     "background:#000000;color:#AAAAAA;"
                     "-webkit-text-size-adjust:100%;text-size-adjust:100%;font-family:") +
         kFaces +
         "}\n"
         "h1{font-size:1.25rem;margin:0 0 1em 0;overflow-wrap:anywhere}\n"
         "pre{margin:0;width:80ch;font-family:" +
         grid +
         ";font-size:min(15px,1.95vw);font-size:calc(min(9px,round(down,1.17vw,1px))/0.6);"
         "line-height:" + kPitch + ";line-height:round(down," + kPitch +
         ",1px);background:#000000;color:#AAAAAA}\n"
         // A run's background is exactly its row: an inline box's would be
         // the face's own height, over the row above or below.
         "pre span{display:inline-block;vertical-align:top;height:" + kPitch +
         ";height:1lh}\n"
         ".sr{position:absolute;width:1px;height:1px;margin:-1px;padding:0;"
         "overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap;border:0}\n";
  for (int c = 0; c < 16; ++c) css += ".f" + std::to_string(c) + "{color:" + kPalette[c] + "}\n";
  for (int c = 0; c < 8; ++c)
    css += ".b" + std::to_string(c) + "{background-color:" + kPalette[c] + "}\n";
  css +=
      ".k{animation:kvblink 1s steps(1) infinite}\n"
      "@keyframes kvblink{50%{color:transparent}}\n"
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n";
  return css;
}

// A cell that shows nothing on the page's black.
bool emptyCell(const BulletinCell& c) {
  return (c.glyph == ' ' || c.glyph == 0 || c.glyph == 0xFF) && (c.attr & 0x70) == 0;
}

void putRow(std::string& out, const BulletinRow& row) {
  int end = kBulletinCols;
  while (end > 0 && emptyCell(row[static_cast<size_t>(end - 1)])) --end;
  for (int at = 0; at < end;) {
    const uint8_t attr = row[static_cast<size_t>(at)].attr;
    int runEnd = at;
    std::string cells;
    while (runEnd < end && row[static_cast<size_t>(runEnd)].attr == attr) {
      const char g = static_cast<char>(row[static_cast<size_t>(runEnd)].glyph);
      PUTWEBTEXT(cells, std::string_view(&g, 1));
      ++runEnd;
    }
    if (attr == 0x07) {
      out += cells;
    } else {
      out += "<span class=\"f" + std::to_string(attr & 0x0F) + " b" +
             std::to_string((attr >> 4) & 0x07) + ((attr & 0x80) ? " k" : "") + "\">";
      out += cells;
      out += "</span>";
    }
    at = runEnd;
  }
  out += '\n';
}

void putRows(std::string& out, const BulletinPicture& pic, size_t from, size_t to) {
  if (from >= to) return;
  // The line feed after <pre> is dropped by every parser; the first row
  // then starts on the block's first line even when it begins with one.
  out += "<pre>\n";
  for (size_t r = from; r < to; ++r) putRow(out, pic.rows[r]);
  out += "</pre>\n";
}

}  // namespace

const char* WEBCOLOUR(int pc) { return kPalette[pc & 15]; }

std::string WEBPAGE(const WebPageText& text, const BulletinPicture& pic,
                    const std::vector<WebPageItem>& items) {
  std::string heading = WEBTEXT(text.board);
  if (!heading.empty() && !text.conference.empty()) heading += " - ";
  heading += WEBTEXT(text.conference);

  std::string out;
  out.reserve(pic.rows.size() * 100 + 4096);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"Korvelan\">\n<title>";
  out += heading;
  out += "</title>\n<style>\n" + styleSheet() + "</style>\n</head>\n<body>\n<main>\n<h1>";
  out += heading;
  out += "</h1>\n";

  const size_t rows = pic.rows.size();
  if (items.empty()) putRows(out, pic, 0, rows);
  for (size_t i = 0; i < items.size(); ++i) {
    const size_t from = i == 0 ? 0 : std::min(items[i].firstRow, rows);
    const size_t to = i + 1 < items.size() ? std::min(items[i + 1].firstRow, rows) : rows;
    out += "<article>\n<h2 class=\"sr\">";
    out += WEBTEXT(items[i].title);
    out += "</h2>\n";
    putRows(out, pic, from, to);
    out += "</article>\n";
  }
  if (pic.cut) out += "<p>The bulletin goes on past the rows shown here.</p>\n";
  out += "</main>\n</body>\n</html>\n";
  return out;
}
