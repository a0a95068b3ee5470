#include "app/help_viewer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/help_file.h"
#include "look/scheme.h"
#include "screen/core/box.h"
#include "screen/core/fatal.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"

namespace sch = scheme;

namespace {

constexpr int kInnerRows = 17;
constexpr int kInnerCols = 62;
constexpr size_t kHistory = 16;
constexpr char kHelpKeysName[] = "Help keys";

std::string fit(const std::string& text, int col) {
  if (col >= kInnerCols) return std::string();
  return text.substr(0, static_cast<size_t>(kInnerCols - col));
}

// A message, "Press a key to continue." under it, a beep and a key.
void message(const std::string& text) {
  scr::clearWindow();
  scr::writeAt(0, 0, fit(text, 0), sch::helpText);
  scr::writeAt(1, 0, "Press a key to continue.", sch::helpText);
  scr::beep();
  scr::getRawKey();
}

class Viewer {
 public:
  explicit Viewer(const HelpFile& file) : file_(file) {}

  // Shows the text from offset as its first page; returns when Esc closes.
  void run(uint32_t offset) {
    startText(offset);
    for (;;) {
      draw();
      uint16_t key = scr::getRawKey();
      if (key == scr::key::Esc) return;
      // The wheel turns the pages.
      if (key == scr::key::WheelDown) key = scr::key::PgDn;
      if (key == scr::key::WheelUp) key = scr::key::PgUp;
      handle(key);
    }
  }

 private:
  void startText(uint32_t offset) {
    pages_.assign(1, offset);
    index_ = 0;
    load();
  }

  void load() {
    page_ = file_.page(pages_[index_]);
    // The highlight moves only among references the window shows: one
    // below its last row or past its right edge could not be seen.
    std::erase_if(page_.links, [](const HelpLink& l) {
      return l.row >= kInnerRows || l.col >= kInnerCols || l.length == 0;
    });
    selected_ = 0;
    history_[historyNext_++ % kHistory] = pages_[index_];
    if (historyCount_ < kHistory) ++historyCount_;
  }

  void draw() {
    scr::clearWindow();
    for (size_t r = 0; r < page_.lines.size() && r < kInnerRows; ++r)
      scr::writeAt(static_cast<int>(r), 0, fit(page_.lines[r], 0), sch::helpText);
    for (size_t i = 0; i < page_.links.size(); ++i) {
      const HelpLink& l = page_.links[i];
      std::string shown = fit(l.name, l.col);
      scr::writeAt(l.row, l.col, shown, i == selected_ ? sch::helpSelectedLink : sch::helpLink);
    }
    // The page hints; their place in the frame is redrawn first.
    const uint8_t bottom = scr::boxChars(sch::helpBox)->bottom;
    scr::borderText(scr::Edge::Bottom, 52, std::string(9, static_cast<char>(bottom)),
                    sch::helpBorder);
    if (index_ > 0) scr::borderText(scr::Edge::Bottom, 52, "PgUp", sch::helpBorder);
    if (page_.next) scr::borderText(scr::Edge::Bottom, 57, "PgDn", sch::helpBorder);
  }

  void handle(uint16_t key) {
    namespace k = scr::key;
    size_t links = page_.links.size();
    if (key == k::Up || key == k::Left || key == k::ShiftTab) {
      if (links) selected_ = (selected_ + links - 1) % links;
    } else if (key == k::Down || key == k::Right || key == k::Tab) {
      if (links) selected_ = (selected_ + 1) % links;
    } else if (key == k::F1) {
      // F1 in help: the keys of help itself.
      follow(kHelpKeysName);
    } else if (key == k::Enter) {
      if (links) follow(page_.links[selected_].name);
    } else if (key == k::PgDn) {
      if (page_.next) {
        pages_.resize(index_ + 1);
        pages_.push_back(*page_.next);
        ++index_;
        load();
      }
    } else if (key == k::PgUp) {
      if (index_ > 0) {
        --index_;
        load();
      }
    } else if (key == k::AltF1) {
      // Only the last pages are kept: older slots hold newer pages by now.
      if (historyCount_ >= 2) {
        uint32_t before = history_[(historyNext_ - 2) % kHistory];
        historyNext_ -= 2;  // load() records it again
        historyCount_ -= 2;
        startText(before);
      }
    }
  }

  void follow(const std::string& name) {
    if (auto offset = file_.find(name)) {
      startText(*offset);
    } else {
      message("Help category not found:   " + name);
    }
  }

  const HelpFile& file_;
  std::vector<uint32_t> pages_;  // start of each page reached in this text
  size_t index_ = 0;
  HelpPage page_;
  size_t selected_ = 0;
  std::array<uint32_t, kHistory> history_{};
  size_t historyNext_ = 0;
  size_t historyCount_ = 0;  // slots holding pages shown, at most kHistory
};

}  // namespace

void SHOWHELP(const std::string& path) {
  scr::WindowLayout layout;
  layout.rect = {3, 8, 21, 71};
  layout.box = sch::helpBox;
  layout.border = sch::helpBorder;
  layout.attr = sch::helpWindow;
  layout.shadow = true;
  int handle = 0;
  scr::checked(scr::openWindow(layout, &handle));
  scr::checked(scr::borderTextCentred(scr::Edge::Top, "[ Help ]", sch::helpBorder));

  uint16_t category = scr::helpCategory();
  HelpFile file;
  if (category == 0) {
    message("No help category defined.");
  } else if (!file.load(path)) {
    message("Help file not found:    " + path);
  } else if (auto offset = file.find(category)) {
    Viewer(file).run(*offset);
  } else {
    message("Help category not found:   " + std::to_string(category));
  }
  scr::checked(scr::closeWindowsTo(handle));
}
