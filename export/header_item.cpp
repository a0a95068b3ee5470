/*
 * Lays out one news item as a framed banner with date and time, then board, issuer and title, the
 * item's lines and a closing rule. HEADERITEM hands HEADERBODY to WRITEITEM as the layout to use.
 * HEADERBODY writes the item in colour and, when given a second text, first has writePlain put the
 * same wording there without codes. Both share the frame pieces, so a changed width affects both.
 */
#include "export/header_item.h"

#include <string>
#include <string_view>

#include "export/colour_codes.h"
#include "export/credit_footer.h"
#include "export/item_lines.h"
#include "export/layout_item.h"
#include "export/layout_rules.h"
#include "settings/options.h"

namespace {

constexpr char kHorz = '\xCD';
constexpr uint8_t kLightGrey = 7;
const std::string kIndent(6, ' ');
const std::string kGap(19, ' ');

std::string run(int n) { return std::string(static_cast<size_t>(n), kHorz); }

// The pieces must meet by column across the three banner rows: the date box spans columns 7 to 29,
// the time box 49 to 63. On the middle row kLeftLead ends at 7, kMiddleLink runs from 29 to 49 and
// kRightTail starts at 63.
const std::string kDateTop = "\xC9" + run(21) + "\xBB";
const std::string kTimeTop = "\xC9" + run(13) + "\xBB\n";
const std::string kLeftLead = run(6) + "\xB9";
const std::string kMiddleLink = "\xCC" + run(19) + "\xB9";
const std::string kRightTail = "\xCC" + run(6) + "\n";
const std::string kDateBottom = "\xC8" + run(21) + "\xBC";
const std::string kTimeBottom = "\xC8" + run(13) + "\xBC\n\n";
const std::string kRule = run(60);

// A negative n must be skipped, as the cast would make it a huge length. A date or time too long
// for its box therefore pushes the frame right and is not cut.
void fill(BulletinText& out, int n) {
  if (n > 0) out.put(std::string(static_cast<size_t>(n), ' '));
}

int len(std::string_view s) { return static_cast<int>(s.size()); }

void writePlain(const EXPORTJOB& job, BulletinText& out, const Issuer& issuer) {
  out.put(kIndent);
  out.put(kDateTop);
  out.put(kGap);
  out.put(kTimeTop);

  out.put(kLeftLead);
  out.put("  ");
  out.put(job.Item.FmtDate);
  // With the two leading spaces this fills the box's 21 columns: a 10-character date gets 9 more.
  fill(out, 19 - len(job.Item.FmtDate));
  out.put(kMiddleLink);
  out.put(" ");
  out.put(job.Item.Time);
  fill(out, 12 - len(job.Item.Time));
  out.put(kRightTail);

  out.put(kIndent);
  out.put(kDateBottom);
  out.put(kGap);
  out.put(kTimeBottom);

  out.put(kIndent);
  out.put("Bulletin Board News from:  ");
  out.put(SLOTTEXT(BoardOptions.Bbs_Name));
  out.nl();
  out.put(kIndent);
  out.put("Issued by: Your ");
  out.put(issuer.sysop ? "SysOp, " : "host, ");
  out.put(issuer.name);
  out.put("\n\n");
  out.put(kIndent);
  out.put("Concerning:  ");
  out.put(job.Item.Title);
  out.put("\n\n");

  for (std::string_view line : ITEMLINES(job.ItemText)) {
    out.put(kIndent);
    out.put(line);
    out.nl();
  }
  if (!job.FooterDone) {
    out.put("\n\n");
    out.put(kIndent);
    out.put(kCreditLine1);
    out.nl();
    out.put(kIndent);
    out.put(kCreditLine2);
    out.put("\n\n");
  }
  out.put(kRule);
  out.put("\n\n");
}

}  // namespace

void HEADERBODY(EXPORTJOB& job, BulletinText& colour, BulletinText* plain) {
  const Issuer issuer = ITEMISSUER(job);
  // Plain goes first: writePlain only reads FooterDone, and the colour part below sets it. The
  // other way round, the plain text would never get the credit lines.
  if (plain) writePlain(job, *plain, issuer);

  const char codes = BoardOptions.Codes;
  const uint8_t* clr = BoardOptions.Header_Clr;
  auto paint = [&](int slot) { PUTCOLOR(colour, codes, clr[slot]); };
  auto grey = [&] { PUTCOLOR(colour, codes, kLightGrey); };
  // Every line below the banner starts with its indent in light grey.
  auto indent = [&](int slot) {
    grey();
    colour.put(kIndent);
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
  colour.put("  ");
  colour.put(job.Item.FmtDate);
  // The date's padding is light grey, while the time's padding below keeps the date and time
  // colour.
  grey();
  fill(colour, 19 - len(job.Item.FmtDate));
  paint(CLR_SEPARATOR);
  colour.put(kMiddleLink);
  paint(CLR_DATE_TIME);
  colour.put(" ");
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
  colour.put("Bulletin Board News from:  ");
  paint(CLR_BBS_NAME);
  colour.put(SLOTTEXT(BoardOptions.Bbs_Name));
  colour.nl();

  indent(CLR_TEXT);
  colour.put("Issued by: Your ");
  colour.put(issuer.sysop ? "SysOp, " : "host, ");
  paint(CLR_SYSOP_NAME);
  colour.put(issuer.name);
  colour.put("\n\n");

  indent(CLR_TEXT);
  colour.put("Concerning:  ");
  paint(CLR_NEWS_TITLE);
  colour.put(job.Item.Title);
  colour.put("\n\n");

  for (std::string_view line : ITEMLINES(job.ItemText)) {
    indent(CLR_TEXT);
    colour.put(line);
    colour.nl();
  }

  if (!job.FooterDone) {
    job.FooterDone = true;
    grey();
    colour.put("\n\n");
    colour.put(kIndent);
    paint(CLR_NEWS_TITLE);
    colour.put(kCreditLine1);
    colour.nl();
    indent(CLR_NEWS_TITLE);
    colour.put(kCreditLine2);
    colour.put("\n\n");
  }

  paint(CLR_SEPARATOR);
  colour.put(kRule);
  colour.nl();
  // For 'W' this writes nothing, and the separator colour stays set until the next colour code.
  PUTRESET(colour, codes);
  colour.put("\n\n");
}

bool HEADERITEM(EXPORTJOB& job) { return WRITEITEM(job, HEADERBODY); }
