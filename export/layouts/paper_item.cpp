/*
 * Draws one item as framed lines of paper, each 60 characters between two margins. PAPERITEM
 * passes PAPERBODY to WRITEITEM, which calls it once the files are open and the text is dealt
 * with. PlainPaper takes a line's whole content and pads it, while ColourPaper also lets the body
 * write content piece by piece between open and close, with the body working out each fill. The
 * plain copy must come first, as the colour pass sets job.FooterDone, which both test.
 */
#include "export/layouts/paper_item.h"

#include <string>
#include <string_view>

#include "export/layouts/colour_codes.h"
#include "export/layouts/credit_footer.h"
#include "export/layouts/item_lines.h"
#include "export/layouts/layout_item.h"
#include "export/layouts/layout_rules.h"
#include "settings/options.h"

namespace {

constexpr int kPaper = 60;
constexpr std::string_view kLeft = "\xB3  O  | ";
constexpr std::string_view kRightPlain = " |  O  \xB3";
// This is a blank shorter than the plain margin: a coloured line is 8 + 60 + 7 = 75 columns, a
// plain one 76.
constexpr std::string_view kRightColour = "|  O  \xB3";
constexpr uint8_t kLightGrey = 7;

int len(std::string_view s) { return static_cast<int>(s.size()); }

void fill(BulletinText& out, int n) {
  if (n > 0) out.put(std::string(static_cast<size_t>(n), ' '));
}

// The plain copy: each framed line is built whole, then padded to the paper.
class PlainPaper {
 public:
  explicit PlainPaper(BulletinText& out) : out_(out) {}

  void line(std::string_view content, int width) {
    out_.put(kLeft);
    out_.put(content);
    fill(out_, kPaper - width);
    out_.put(kRightPlain);
    out_.nl();
  }
  void line(const std::string& content) { line(content, len(content)); }

 private:
  BulletinText& out_;
};

// The coloured copy: framed lines with the band colour changing every
// three lines.
class ColourPaper {
 public:
  ColourPaper(BulletinText& out, char codes, const uint8_t* clr)
      : out_(out), codes_(codes), clr_(clr) {}

  void paint(int slot) { PUTCOLOR(out_, codes_, clr_[slot]); }
  void band() { paint(band_ == 1 ? CLR_PAPER_TEXT1 : CLR_PAPER_TEXT2); }

  void open() {
    paint(CLR_PAPER_EDGES);
    out_.put(kLeft);
  }
  // Each open needs one close, since the lines are counted here to time the band change.
  void close() {
    paint(CLR_PAPER_EDGES);
    out_.put(kRightColour);
    PUTCOLOR(out_, codes_, kLightGrey);
    out_.nl();
    if (++count_ == 3) {
      count_ = 0;
      band_ = band_ == 1 ? 2 : 1;
    }
  }
  // A line of band-coloured paper holding `text` and its fill.
  void plainLine(std::string_view text) {
    open();
    band();
    out_.put(text);
    fill(out_, kPaper - len(text));
    close();
  }
  // A line of `text` in colour `slot`, then band-coloured fill.
  void slotLine(int slot, std::string_view text) {
    open();
    paint(slot);
    out_.put(text);
    band();
    fill(out_, kPaper - len(text));
    close();
  }

 private:
  BulletinText& out_;
  char codes_;
  const uint8_t* clr_;
  int band_ = 1;
  int count_ = 0;
};

void writePlain(const EXPORTJOB& job, BulletinText& out, const Issuer& issuer) {
  const std::string date = job.Item.FmtDate, time = job.Item.Time, title = job.Item.Title;
  const std::string bbs(SLOTTEXT(BoardOptions.Bbs_Name));
  const int n = len(issuer.name);
  PlainPaper paper(out);

  paper.line("");
  {
    // A date of 10 and a time of 8 leave 42 blanks; the clamp below keeps a negative gap from
    // becoming a huge size.
    const int gap = kPaper - len(date) - len(time);
    paper.line(date + std::string(static_cast<size_t>(gap > 0 ? gap : 0), ' ') + time);
  }
  paper.line("Bulletin Board News from: " + bbs);
  {
    // 29 is the paper less the 30 characters of the SysOp wording and one closing blank. A name of
    // 10 gives 19 / 2 = 9, and line() pads the remaining 10. The host wording is one shorter but
    // keeps the same indent.
    const int left = (29 - n) / 2;
    std::string s(static_cast<size_t>(left > 0 ? left : 0), ' ');
    s += issuer.sysop ? "Brought to you by your SysOp: " : "Brought to you by your host: ";
    s.append(issuer.name);
    s += ' ';
    paper.line(s);
  }
  paper.line("");
  {
    const int left = (kPaper - len(title)) / 2;
    paper.line(std::string(static_cast<size_t>(left > 0 ? left : 0), ' ') + title);
  }
  paper.line("");
  for (std::string_view l : ITEMLINES(job.ItemText)) paper.line(l, len(l));
  if (!job.FooterDone) {
    paper.line("");
    paper.line("");
    paper.line(kCreditLine1);
    paper.line(kCreditLine2);
  }
  paper.line("");
  paper.line(std::string(kPaper, '-'));
}

}  // namespace

void PAPERBODY(EXPORTJOB& job, BulletinText& colour, BulletinText* plain) {
  const Issuer issuer = ITEMISSUER(job);
  if (plain) writePlain(job, *plain, issuer);

  const char codes = BoardOptions.Codes;
  ColourPaper paper(colour, codes, BoardOptions.Paper_Clr);
  const std::string_view date = job.Item.FmtDate, time = job.Item.Time, title = job.Item.Title;
  const std::string_view bbs = SLOTTEXT(BoardOptions.Bbs_Name);
  const int n = len(issuer.name);

  paper.plainLine("");

  paper.open();
  paper.paint(CLR_DATE_TIME);
  colour.put(date);
  paper.band();
  fill(colour, kPaper - len(date) - len(time));
  paper.paint(CLR_DATE_TIME);
  colour.put(time);
  paper.close();

  paper.open();
  paper.band();
  colour.append("Bulletin Board News from: ");
  paper.paint(CLR_BBS_NAME);
  colour.put(bbs);
  paper.band();
  // 34 is the paper less the 26 characters of the words before the name.
  fill(colour, 34 - len(bbs));
  paper.close();

  {
    const std::string_view words =
        issuer.sysop ? "Brought to you by your SysOp: " : "Brought to you by your host: ";
    // 30 here, not 29, because no blank follows the name: with the SysOp wording a name of 10 gets
    // 10 blanks on each side.
    const int left = (30 - n) / 2;
    paper.open();
    paper.band();
    fill(colour, left);
    colour.put(words);
    paper.paint(CLR_SYSOP_NAME);
    colour.put(issuer.name);
    paper.band();
    // A negative left wrote nothing above, so it must count as 0 here.
    fill(colour, kPaper - (left > 0 ? left : 0) - len(words) - n);
    paper.close();
  }

  paper.plainLine("");

  {
    const int left = (kPaper - len(title)) / 2;
    paper.open();
    paper.band();
    fill(colour, left);
    paper.paint(CLR_NEWS_TITLE);
    colour.put(title);
    paper.band();
    // An odd blank goes to the right: a title of 15 gets 22 before and 23 after. For a title over
    // 60 both counts are zero or less, so no clamp is needed.
    fill(colour, kPaper - left - len(title));
    paper.close();
  }

  paper.plainLine("");
  for (std::string_view l : ITEMLINES(job.ItemText)) paper.plainLine(l);

  if (!job.FooterDone) {
    job.FooterDone = true;
    paper.plainLine("");
    paper.plainLine("");
    paper.slotLine(CLR_NEWS_TITLE, kCreditLine1);
    paper.slotLine(CLR_NEWS_TITLE, kCreditLine2);
  }

  paper.plainLine("");
  paper.open();
  colour.put(std::string(kPaper, '-'));
  paper.close();
  PUTRESET(colour, codes);
}

bool PAPERITEM(EXPORTJOB& job) { return WRITEITEM(job, PAPERBODY); }
