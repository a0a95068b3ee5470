#include "app/menu_actions.h"

#include "export/export_news.h"
#include "news/create_news.h"
#include "news/edit_news.h"
#include "settings/bbs_screen.h"
#include "settings/conf_pick.h"
#include "settings/conf_screen.h"

void MENUBBS() { BBSCONFIG(); }

void MENUCONF() { CONFCONFIG(); }

// Create, Edit and Export work on one conference, chosen first.
void MENUCREATE() {
  if (PICKCONF() == -1) return;
  CREATENEWS();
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

// Colour pickers and samples come with the colour settings work.
void MENUCLR_SIMPLE_TEXT() {}
void MENUCLR_SIMPLE_BBSNAME() {}
void MENUCLR_SIMPLE_SYSOP() {}
void MENUCLR_SIMPLE_TITLE() {}
void MENUCLR_SIMPLE_DATETIME() {}
void MENUCLR_SIMPLE_SEPARATOR() {}

void MENUCLR_PAPER_TEXT1() {}
void MENUCLR_PAPER_TEXT2() {}
void MENUCLR_PAPER_BBSNAME() {}
void MENUCLR_PAPER_SYSOP() {}
void MENUCLR_PAPER_TITLE() {}
void MENUCLR_PAPER_DATETIME() {}
void MENUCLR_PAPER_EDGES() {}

void MENUCLR_HEADER_TEXT() {}
void MENUCLR_HEADER_BBSNAME() {}
void MENUCLR_HEADER_SYSOP() {}
void MENUCLR_HEADER_TITLE() {}
void MENUCLR_HEADER_DATETIME() {}
void MENUCLR_HEADER_SEPARATOR() {}

void MENUSHOW_SIMPLE() {}
void MENUSHOW_PAPER() {}
void MENUSHOW_HEADER() {}
void MENUHIDE_SAMPLE() {}
