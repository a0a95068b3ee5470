// What the menu tree's items do: one function per action, each without
// arguments or result. Every action opens what it needs and closes it before
// it returns, so the main screen is intact when the menu has control again.
#pragma once

// File menu.
void MENUBBS();         // board settings screen
void MENUCONF();        // conference configuration screen

// Bar items that first ask for a conference.
void MENUCREATE();
void MENUEDIT();
void MENUEXPORT();
void MENUVIEW();

// Colour items: one per colour slot of the three layouts.
void MENUCLR_SIMPLE_TEXT();
void MENUCLR_SIMPLE_BBSNAME();
void MENUCLR_SIMPLE_SYSOP();
void MENUCLR_SIMPLE_TITLE();
void MENUCLR_SIMPLE_DATETIME();
void MENUCLR_SIMPLE_SEPARATOR();

void MENUCLR_PAPER_TEXT1();
void MENUCLR_PAPER_TEXT2();
void MENUCLR_PAPER_BBSNAME();
void MENUCLR_PAPER_SYSOP();
void MENUCLR_PAPER_TITLE();
void MENUCLR_PAPER_DATETIME();
void MENUCLR_PAPER_EDGES();

void MENUCLR_HEADER_TEXT();
void MENUCLR_HEADER_BBSNAME();
void MENUCLR_HEADER_SYSOP();
void MENUCLR_HEADER_TITLE();
void MENUCLR_HEADER_DATETIME();
void MENUCLR_HEADER_SEPARATOR();

// Highlight and leave hooks of the Colors menu and the colours menus: the
// layout's sample is on screen while the highlight rests there.
void MENUSHOW_SIMPLE();
void MENUSHOW_PAPER();
void MENUSHOW_HEADER();
void MENUHIDE_SAMPLE();
