/*
 * Writes one item as heading lines, its text and a closing rule. SIMPLEITEM passes SIMPLEBODY to
 * WRITEITEM, which calls it with the files open and the text in job.ItemText. SIMPLEBODY writes
 * the plain copy, when there is one, and then the colour copy; both draw on the same item data,
 * and job.FooterDone decides the footer in both.
 */
#include "export/layouts/simple_item.h"

#include <string>

#include "export/layouts/colour_codes.h"
#include "export/layouts/credit_footer.h"
#include "export/layouts/item_lines.h"
#include "export/layouts/layout_item.h"
#include "export/layouts/layout_rules.h"
#include "settings/options.h"

namespace {

const std::string kRule(60, '=');

void writePlain(const EXPORTJOB& job, BulletinText& out, const Issuer& issuer) {
  out.append("Bulletin Board News from: ");
  out.put(SLOTTEXT(BoardOptions.Bbs_Name));
  out.nl();
  out.append("Brought to you by ");
  // Both wordings are 12 characters, hence the second blank after the host one, so the name starts
  // in the same column.
  out.append(issuer.sysop ? "your SysOp: " : "your host:  ");
  out.put(issuer.name);
  out.append(" ");
  out.nl();
  out.append("at ");
  out.put(job.Item.Time);
  out.append(" on ");
  out.put(job.Item.FmtDate);
  out.nl();
  out.nl();
  out.append("Subject:  ");
  out.put(job.Item.Title);
  out.nl();
  out.nl();
  PUTITEMTEXT(out, job.ItemText);
  if (!job.FooterDone) {
    out.nl();
    out.append(kCreditLine1);
    out.nl();
    out.append(kCreditLine2);
    out.nl();
    out.nl();
  }
  out.append(kRule);
  out.nl();
}

}  // namespace

void SIMPLEBODY(EXPORTJOB& job, BulletinText& colour, BulletinText* plain) {
  const Issuer issuer = ITEMISSUER(job);
  // This must run before the colour pass, which sets FooterDone; otherwise the plain copy would
  // lose its footer.
  if (plain) writePlain(job, *plain, issuer);

  const char codes = BoardOptions.Codes;
  const uint8_t* clr = BoardOptions.Simple_Clr;
  auto paint = [&](int slot) { PUTCOLOR(colour, codes, clr[slot]); };

  paint(CLR_TEXT);
  colour.append("Bulletin Board News from: ");
  paint(CLR_BBS_NAME);
  colour.put(SLOTTEXT(BoardOptions.Bbs_Name));
  colour.nl();

  paint(CLR_TEXT);
  colour.append("Brought to you by ");
  colour.append(issuer.sysop ? "your SysOp: " : "your host:  ");
  paint(CLR_SYSOP_NAME);
  colour.put(issuer.name);
  colour.append(" ");
  colour.nl();

  paint(CLR_TEXT);
  colour.append(" at ");
  paint(CLR_DATE_TIME);
  colour.put(job.Item.Time);
  paint(CLR_TEXT);
  colour.append(" on ");
  paint(CLR_DATE_TIME);
  colour.put(job.Item.FmtDate);
  colour.nl();
  colour.nl();

  paint(CLR_TEXT);
  colour.append("Subject:  ");
  paint(CLR_NEWS_TITLE);
  colour.put(job.Item.Title);
  colour.nl();
  colour.nl();

  // One colour code covers the whole text, as PUTITEMTEXT puts none between the lines.
  paint(CLR_TEXT);
  PUTITEMTEXT(colour, job.ItemText);

  if (!job.FooterDone) {
    // Later items of this job then skip the footer.
    job.FooterDone = true;
    paint(CLR_NEWS_TITLE);
    colour.nl();
    colour.append(kCreditLine1);
    colour.nl();
    colour.append(kCreditLine2);
    colour.nl();
    colour.nl();
  }

  paint(CLR_SEPARATOR);
  colour.append(kRule);
  colour.nl();
  PUTRESET(colour, codes);
}

bool SIMPLEITEM(EXPORTJOB& job) { return WRITEITEM(job, SIMPLEBODY); }
