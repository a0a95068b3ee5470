// Rules that every layout writer follows: blank texts, the SysOp or host
// wording, the More Code line, and bounded reads of the board's texts.
#pragma once

#include <string>
#include <string_view>

#include "export/layouts/bulletin_text.h"
#include "export/layouts/export_job.h"
#include "text/slot_text.h"

// Who an item is presented as coming from.
struct Issuer {
  bool sysop;             // the board's SysOp (else the conference's host)
  std::string_view name;  // Sysop_Name, or the conference's Sysop
};
// The board's SysOp when the conference's Sysop is blank or equals the
// board's SysOp name without regard to letter case; its host otherwise.
Issuer ITEMISSUER(const EXPORTJOB& job);

// Appends More_Code and a newline, but only when More_Code is not blank.
void PUTMORE(BulletinText& out);
