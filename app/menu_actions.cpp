/*
 * Connects the menu items to the screens that do the work. The four news actions ask for a
 * conference first and go no further when the picker gives -1. The colour actions hand a layout
 * and a slot to one shared picker, and the sample functions show or hide a layout's preview.
 */
#include "app/menu_actions.h"

#include "export/run/export_news.h"
#include "export/view/view_news.h"
#include "news/create_news.h"
#include "news/date_time_text.h"
#include "news/edit_news.h"
#include "settings/bbs_screen.h"
#include "settings/colour_pick.h"
#include "settings/colour_sample.h"
#include "settings/conf_pick.h"
#include "settings/conf_screen.h"
#include "settings/options.h"

void MENUBBS() { BBSCONFIG(); }

void MENUCONF() { CONFCONFIG(); }

// Create, Edit, Export and View work on one conference, chosen first.
void MENUCREATE() {
  // A result of -1 hands control straight back to the menu without calling CREATENEWS; other
  // values are passed on as they are.
  int16_t conf = PICKCONF();
  if (conf == -1) return;
  CREATENEWS(conf);
}

void MENUEDIT() {
  int16_t conf = PICKCONF();
  if (conf == -1) return;
  EDITNEWS(conf);
}

void MENUEXPORT() {
  int16_t conf = PICKCONF();
  if (conf == -1) return;
  EXPORTNEWS(conf);
}

void MENUVIEW() {
  int16_t conf = PICKCONF();
  if (conf == -1) return;
  VIEWNEWS(conf);
}

// Each colour item changes one slot of its layout's colours.
void MENUCLR_SIMPLE_TEXT() { PICKCOLOR(ColourLayout::Simple, CLR_TEXT); }
// Slots such as CLR_BBS_NAME are used by all three layouts, so the ColourLayout argument is what
// tells these items apart.
void MENUCLR_SIMPLE_BBSNAME() { PICKCOLOR(ColourLayout::Simple, CLR_BBS_NAME); }
void MENUCLR_SIMPLE_SYSOP() { PICKCOLOR(ColourLayout::Simple, CLR_SYSOP_NAME); }
void MENUCLR_SIMPLE_TITLE() { PICKCOLOR(ColourLayout::Simple, CLR_NEWS_TITLE); }
void MENUCLR_SIMPLE_DATETIME() { PICKCOLOR(ColourLayout::Simple, CLR_DATE_TIME); }
void MENUCLR_SIMPLE_SEPARATOR() { PICKCOLOR(ColourLayout::Simple, CLR_SEPARATOR); }

// Paper has two text slots and an edges slot of its own, where Simple and Header use CLR_TEXT and
// CLR_SEPARATOR.
void MENUCLR_PAPER_TEXT1() { PICKCOLOR(ColourLayout::Paper, CLR_PAPER_TEXT1); }
void MENUCLR_PAPER_TEXT2() { PICKCOLOR(ColourLayout::Paper, CLR_PAPER_TEXT2); }
void MENUCLR_PAPER_BBSNAME() { PICKCOLOR(ColourLayout::Paper, CLR_BBS_NAME); }
void MENUCLR_PAPER_SYSOP() { PICKCOLOR(ColourLayout::Paper, CLR_SYSOP_NAME); }
void MENUCLR_PAPER_TITLE() { PICKCOLOR(ColourLayout::Paper, CLR_NEWS_TITLE); }
void MENUCLR_PAPER_DATETIME() { PICKCOLOR(ColourLayout::Paper, CLR_DATE_TIME); }
void MENUCLR_PAPER_EDGES() { PICKCOLOR(ColourLayout::Paper, CLR_PAPER_EDGES); }

void MENUCLR_HEADER_TEXT() { PICKCOLOR(ColourLayout::Header, CLR_TEXT); }
void MENUCLR_HEADER_BBSNAME() { PICKCOLOR(ColourLayout::Header, CLR_BBS_NAME); }
void MENUCLR_HEADER_SYSOP() { PICKCOLOR(ColourLayout::Header, CLR_SYSOP_NAME); }
void MENUCLR_HEADER_TITLE() { PICKCOLOR(ColourLayout::Header, CLR_NEWS_TITLE); }
void MENUCLR_HEADER_DATETIME() { PICKCOLOR(ColourLayout::Header, CLR_DATE_TIME); }
void MENUCLR_HEADER_SEPARATOR() { PICKCOLOR(ColourLayout::Header, CLR_SEPARATOR); }

// The Simple sample shows the clock as it is when drawn.
void MENUSHOW_SIMPLE() {
  // Both texts are made again on each call, so a changed format in BoardOptions shows the next
  // time the sample is drawn.
  SHOWSIMPLE(DATETEXT(BoardOptions.Date_Fmt), TIMETEXT(BoardOptions.Time_Fmt));
}
void MENUSHOW_PAPER() { SHOWPAPER(); }
void MENUSHOW_HEADER() { SHOWHEADER(); }
// One leave hook serves all three layouts, so it takes no layout.
void MENUHIDE_SAMPLE() { HIDESAMPLE(); }
