/*
 * Writes one item as a banner with two boxes, heading lines, indented text and a closing rule.
 * HEADERITEM passes HEADERBODY to WRITEITEM, which opens the files, sees to the text in
 * job.ItemText and then calls it. HEADERBODY writes the plain copy first, if there is one, then
 * the colour copy, both from the same string constants. job.FooterDone links the two passes: both
 * test it and the colour pass sets it, so that order must stay.
 */
#include "export/layouts/header_item.h"

#include <string>
#include <string_view>

#include "export/layouts/colour_codes.h"
#include "export/layouts/credit_footer.h"
#include "export/layouts/item_lines.h"
#include "export/layouts/layout_item.h"
#include "export/layouts/layout_rules.h"
#include "settings/options.h"

namespace {

constexpr char kHorz = '\xCD';
constexpr uint8_t kLightGrey = 7;
const std::string kIndent(6, ' ');
const std::string kGap(19, ' ');

// n must not be negative, as the cast would turn it into a huge length.
std::string run(int n) { return std::string(static_cast<size_t>(n), kHorz); }

// The pieces line up only at these widths. Counting from 0, the date box spans columns 6 to 28 and
// the time box 48 to 62: 6 + 23 + 19 = 48. On the middle line the lead ends at 6, the link covers
// 28 to 48 and the tail starts at 62.
const std::string kDateTop = "\xC9" + run(21) + "\xBB";
const std::string kTimeTop = "\xC9" + run(13) + "\xBB\n";
const std::string kLeftLead = run(6) + "\xB9";
const std::string kMiddleLink = "\xCC" + run(19) + "\xB9";
const std::string kRightTail = "\xCC" + run(6) + "\n";
const std::string kDateBottom = "\xC8" + run(21) + "\xBC";
const std::string kTimeBottom = "\xC8" + run(13) + "\xBC\n\n";
const std::string kRule = run(60);

// A count of zero or less writes nothing, so text too long for its box pushes the rest of the line
// right.
void fill(BulletinText& out, int n) {
  if (n > 0) out.put(std::string(static_cast<size_t>(n), ' '));
}

int len(std::string_view s) { return static_cast<int>(s.size()); }

void writePlain(const EXPORTJOB& job, BulletinText& out, const Issuer& issuer) {
  out.append(kIndent);
  out.put(kDateTop);
  out.put(kGap);
  out.put(kTimeTop);

  out.put(kLeftLead);
  out.append("  ");
  out.put(job.Item.FmtDate);
  // Two blanks, the date and this fill make up the box's inner 21: a date of 10 bytes gets 9.
  fill(out, 19 - len(job.Item.FmtDate));
  out.put(kMiddleLink);
  out.append(" ");
  out.put(job.Item.Time);
  fill(out, 12 - len(job.Item.Time));
  out.put(kRightTail);

  out.append(kIndent);
  out.put(kDateBottom);
  out.put(kGap);
  out.put(kTimeBottom);

  out.append(kIndent);
  out.append("Bulletin Board News from:  ");
  out.put(SLOTTEXT(BoardOptions.Bbs_Name));
  out.nl();
  out.append(kIndent);
  out.append("Issued by: Your ");
  out.put(issuer.sysop ? "SysOp, " : "host, ");
  out.put(issuer.name);
  out.nl();
  out.nl();
  out.append(kIndent);
  out.append("Concerning:  ");
  out.put(job.Item.Title);
  out.nl();
  out.nl();

  for (std::string_view line : ITEMLINES(job.ItemText)) {
    out.append(kIndent);
    out.put(line);
    out.nl();
  }
  // The flag is only tested here; HEADERBODY sets it later, in its colour pass.
  if (!job.FooterDone) {
    out.nl();
    out.nl();
    out.append(kIndent);
    out.put(kCreditLine1);
    out.nl();
    out.append(kIndent);
    out.put(kCreditLine2);
    out.nl();
    out.nl();
  }
  out.put(kRule);
  out.nl();
  out.nl();
}

}  // namespace

void HEADERBODY(EXPORTJOB& job, BulletinText& colour, BulletinText* plain) {
  const Issuer issuer = ITEMISSUER(job);
  if (plain) writePlain(job, *plain, issuer);

  const char codes = BoardOptions.Codes;
  const uint8_t* clr = BoardOptions.Header_Clr;
  auto paint = [&](int slot) { PUTCOLOR(colour, codes, clr[slot]); };
  auto grey = [&] { PUTCOLOR(colour, codes, kLightGrey); };
  // Every line below the banner starts with its indent in light grey.
  auto indent = [&](int slot) {
    grey();
    colour.append(kIndent);
    paint(slot);
  };

  indent(CLR_SEPARATOR);
  colour.put(kDateTop);
  grey();
  colour.put(kGap);
  paint(CLR_SEPARATOR);
  colour.put(kTimeTop);

  paint(CLR_SEPARATOR);
  colour.put(kLeftLead);
  paint(CLR_DATE_TIME);
  colour.append("  ");
  colour.put(job.Item.FmtDate);
  // The padding after the date is grey, so a background in the date colour ends with the date.
  grey();
  fill(colour, 19 - len(job.Item.FmtDate));
  paint(CLR_SEPARATOR);
  colour.put(kMiddleLink);
  paint(CLR_DATE_TIME);
  colour.append(" ");
  colour.put(job.Item.Time);
  fill(colour, 12 - len(job.Item.Time));
  paint(CLR_SEPARATOR);
  colour.put(kRightTail);

  indent(CLR_SEPARATOR);
  colour.put(kDateBottom);
  grey();
  colour.put(kGap);
  paint(CLR_SEPARATOR);
  colour.put(kTimeBottom);

  indent(CLR_TEXT);
  colour.append("Bulletin Board News from:  ");
  paint(CLR_BBS_NAME);
  colour.put(SLOTTEXT(BoardOptions.Bbs_Name));
  colour.nl();

  indent(CLR_TEXT);
  colour.append("Issued by: Your ");
  colour.put(issuer.sysop ? "SysOp, " : "host, ");
  paint(CLR_SYSOP_NAME);
  colour.put(issuer.name);
  colour.nl();
  colour.nl();

  indent(CLR_TEXT);
  colour.append("Concerning:  ");
  paint(CLR_NEWS_TITLE);
  colour.put(job.Item.Title);
  colour.nl();
  colour.nl();

  for (std::string_view line : ITEMLINES(job.ItemText)) {
    // The text colour is repeated for each line because the indent has just switched to grey.
    indent(CLR_TEXT);
    colour.put(line);
    colour.nl();
  }

  if (!job.FooterDone) {
    job.FooterDone = true;
    grey();
    colour.nl();
    colour.nl();
    colour.append(kIndent);
    paint(CLR_NEWS_TITLE);
    colour.put(kCreditLine1);
    colour.nl();
    indent(CLR_NEWS_TITLE);
    colour.put(kCreditLine2);
    colour.nl();
    colour.nl();
  }

  paint(CLR_SEPARATOR);
  colour.put(kRule);
  colour.nl();
  PUTRESET(colour, codes);
  colour.nl();
  colour.nl();
}

bool HEADERITEM(EXPORTJOB& job) { return WRITEITEM(job, HEADERBODY); }
