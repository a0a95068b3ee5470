/*
 * Writes one news item in a fixed layout: board name, issuer, time and date, title, text and a
 * closing rule, with credit lines before the rule until they have been given once. SIMPLEITEM
 * passes SIMPLEBODY to WRITEITEM as the routine that fills the texts. SIMPLEBODY writes the plain
 * copy first, if one is wanted, then the colour copy with the same wording and colour codes
 * between the parts. Both look at the job's FooterDone flag.
 */
#include "export/simple_item.h"

#include <string>

#include "export/colour_codes.h"
#include "export/credit_footer.h"
#include "export/item_lines.h"
#include "export/layout_item.h"
#include "export/layout_rules.h"
#include "settings/options.h"

namespace {

const std::string kRule(60, '=');

void writePlain(const EXPORTJOB& job, BulletinText& out, const Issuer& issuer) {
  out.put("Bulletin Board News from: ");
  out.put(SLOTTEXT(BoardOptions.Bbs_Name));
  out.nl();
  out.put("Brought to you by ");
  // Both wordings are 12 characters long, so the name starts in the same column.
  out.put(issuer.sysop ? "your SysOp: " : "your host:  ");
  out.put(issuer.name);
  out.put(" \n");
  out.put("at ");
  out.put(job.Item.Time);
  out.put(" on ");
  out.put(job.Item.FmtDate);
  out.put("\n\n");
  out.put("Subject:  ");
  out.put(job.Item.Title);
  out.put("\n\n");
  PUTITEMTEXT(out, job.ItemText);
  // Only read here: the colour copy of this item must still find the flag unset.
  if (!job.FooterDone) {
    out.nl();
    out.put(kCreditLine1);
    out.nl();
    out.put(kCreditLine2);
    out.put("\n\n");
  }
  out.put(kRule);
  out.nl();
}

}  // namespace

void SIMPLEBODY(EXPORTJOB& job, BulletinText& colour, BulletinText* plain) {
  const Issuer issuer = ITEMISSUER(job);
  // Must come before the colour copy, which sets FooterDone; afterwards the plain copy would lose
  // its credit lines.
  if (plain) writePlain(job, *plain, issuer);

  const char codes = BoardOptions.Codes;
  const uint8_t* clr = BoardOptions.Simple_Clr;
  // A slot is an index into the board's colour table; the text that follows has that colour until
  // the next paint().
  auto paint = [&](int slot) { PUTCOLOR(colour, codes, clr[slot]); };

  paint(CLR_TEXT);
  colour.put("Bulletin Board News from: ");
  paint(CLR_BBS_NAME);
  colour.put(SLOTTEXT(BoardOptions.Bbs_Name));
  colour.nl();

  paint(CLR_TEXT);
  colour.put("Brought to you by ");
  colour.put(issuer.sysop ? "your SysOp: " : "your host:  ");
  paint(CLR_SYSOP_NAME);
  colour.put(issuer.name);
  colour.put(" \n");

  paint(CLR_TEXT);
  colour.put(" at ");
  paint(CLR_DATE_TIME);
  colour.put(job.Item.Time);
  paint(CLR_TEXT);
  colour.put(" on ");
  paint(CLR_DATE_TIME);
  colour.put(job.Item.FmtDate);
  colour.put("\n\n");

  paint(CLR_TEXT);
  colour.put("Subject:  ");
  paint(CLR_NEWS_TITLE);
  colour.put(job.Item.Title);
  colour.put("\n\n");

  paint(CLR_TEXT);
  PUTITEMTEXT(colour, job.ItemText);

  if (!job.FooterDone) {
    job.FooterDone = true;
    paint(CLR_NEWS_TITLE);
    colour.nl();
    colour.put(kCreditLine1);
    colour.nl();
    colour.put(kCreditLine2);
    colour.put("\n\n");
  }

  paint(CLR_SEPARATOR);
  colour.put(kRule);
  colour.nl();
  // Ends the separator's colour, so that it does not run on into whatever follows the item.
  PUTRESET(colour, codes);
}

bool SIMPLEITEM(EXPORTJOB& job) { return WRITEITEM(job, SIMPLEBODY); }
