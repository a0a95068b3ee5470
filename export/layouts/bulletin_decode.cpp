/*
 * Turns a bulletin's bytes into rows of glyph and attribute cells by running them through a small
 * terminal state machine. Each byte given to feed reaches step, by way of utf8Byte for UTF-8
 * input, and step hands it on by state: plain output, an escape, its parameters or a dialect code.
 * The handlers share one cursor, one attribute and one stop flag, and rows come into being only
 * when a glyph or an erase reaches them through rowAt. finish must come last, as it settles an
 * open character or code and gives the picture away.
 */
#include "export/layouts/bulletin_decode.h"

#include <algorithm>

#include "text/cp437.h"

namespace {

// ANSI colour number (0-7) to PC colour number, and back: the same table.
constexpr uint8_t kAnsiPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr size_t kMaxParams = 16;
constexpr int kMaxParam = 9999;

int hexValue(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }

uint8_t upper(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b; }

// The first byte of the board's own colour codes (0: the dialect has none).
uint8_t codeStart(char codes) {
  switch (codes) {
    case 'P':
    case 'W': return '@';
    case 'R': return '|';
    case 'S': return 1;
    default: return 0;
  }
}

}  // namespace

BulletinDecoder::BulletinDecoder(char codes, size_t maxRows, BulletinCharset charset)
    : codes_(codes), maxRows_(maxRows), utf8_(charset == BulletinCharset::Utf8) {}

// One byte of the UTF-8 copy: ASCII goes on at once, a character once its
// last byte is read.
void BulletinDecoder::utf8Byte(uint8_t b) {
  if (utf8Left_ > 0) {
    if ((b & 0xC0) == 0x80) {
      // Each continuation byte adds six bits: E2 86 92 starts as 0x02, becomes 0x86 and ends as
      // 0x2192.
      utf8Char_ = (utf8Char_ << 6) | (b & 0x3F);
      if (--utf8Left_ > 0) return;
      // Overlong forms, surrogates and characters past U+10FFFF are not text.
      static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
      const bool valid = utf8Char_ >= kLeast[utf8Len_] && utf8Char_ <= 0x10FFFF &&
                         !(utf8Char_ >= 0xD800 && utf8Char_ <= 0xDFFF);
      const int byte = valid ? cp437::byteOf(utf8Char_) : -1;
      if (byte < 0) return step('?');
      // A control byte's glyph (U+2192 for SUB) is a glyph, not the control.
      if ((byte < 0x20 || byte == 0x7F) && state_ == State::Ground)
        return glyph(static_cast<uint8_t>(byte));
      return step(static_cast<uint8_t>(byte));
    }
    utf8Left_ = 0;  // cut short: the bytes so far are one bad character
    step('?');
    // Unless that "?" stopped the decoding, b is read afresh below as the start of a character.
    if (stopped_) return;
  }
  if (b < 0x80) return step(b);
  if ((b & 0xE0) == 0xC0) {
    utf8Char_ = b & 0x1F;
    utf8Len_ = 2;
  } else if ((b & 0xF0) == 0xE0) {
    utf8Char_ = b & 0x0F;
    utf8Len_ = 3;
  } else if ((b & 0xF8) == 0xF0) {
    utf8Char_ = b & 0x07;
    utf8Len_ = 4;
  } else {
    return step('?');
  }
  utf8Left_ = utf8Len_ - 1;
}

void BulletinDecoder::feed(std::string_view bytes) {
  for (char c : bytes) {
    if (stopped_) return;
    // Tested before a byte is used, so a bulletin whose last line feed leaves the cursor just past
    // the cap is not marked as cut.
    if (row_ >= maxRows_) {
      pic_.cut = true;
      stopped_ = true;
      return;
    }
    if (utf8_)
      utf8Byte(static_cast<uint8_t>(c));
    else
      step(static_cast<uint8_t>(c));
  }
}

BulletinPicture BulletinDecoder::finish() {
  // An incomplete last character shows as one "?". It goes through step first because it may
  // itself be the byte that breaks an open dialect code.
  if (utf8Left_ > 0 && !stopped_ && row_ < maxRows_) step('?');
  utf8Left_ = 0;
  if (state_ == State::Code && codes_ != 'S') {
    // A code cut short by the end of the file is text (a lone Ctrl-A
    // shows nothing).
    const std::string rest = pending_;
    pending_.clear();
    state_ = State::Ground;
    for (char c : rest) {
      if (stopped_ || row_ >= maxRows_) break;
      glyph(static_cast<uint8_t>(c));
    }
  }
  state_ = State::Ground;
  return std::move(pic_);
}

void BulletinDecoder::step(uint8_t b) {
  switch (state_) {
    case State::Ground:
      ground(b);
      return;
    case State::Esc:
      if (b == '[') {
        state_ = State::Csi;
        // -1 marks a parameter that was not given, so ESC [ ; 5 H takes the default row 1 and
        // column 5.
        params_.assign(1, -1);
        csiPrivate_ = false;
      } else {
        state_ = State::Ground;  // a two-byte escape: nothing a caller sees
      }
      return;
    case State::Csi:
      if (isDigit(b)) {
        int& p = params_.back();
        // The cap is applied at each digit, so a long run of digits cannot overflow the int.
        p = std::min(kMaxParam, (p < 0 ? 0 : p) * 10 + (b - '0'));
      } else if (b == ';') {
        if (params_.size() < kMaxParams) params_.push_back(-1);
      } else if (b >= 0x3C && b <= 0x3F) {
        csiPrivate_ = true;
      } else if (b >= 0x20 && b <= 0x3F) {
        // intermediate bytes: the sequence is none of ours
        csiPrivate_ = true;
      } else if (b >= 0x40 && b <= 0x7E) {
        state_ = State::Ground;
        // A private sequence such as ESC [ ? 25 h is read to its final byte and then dropped, so
        // none of it shows as text.
        if (!csiPrivate_) csiEnd(b);
      } else {
        // Not part of a sequence: the sequence ends unfinished.
        state_ = State::Ground;
        // The byte still counts: in ESC [ 3 CR the sequence is lost but the carriage returns.
        ground(b);
      }
      return;
    case State::Code:
      codeByte(b);
      return;
  }
}

void BulletinDecoder::ground(uint8_t b) {
  // codeStart gives 0 for a dialect without codes; without the test for 0, a zero byte there would
  // open a code that never ends.
  if (b != 0 && b == codeStart(codes_)) {
    state_ = State::Code;
    pending_.assign(1, static_cast<char>(b));
    return;
  }
  switch (b) {
    case 7: return;
    case 8:
      // With a wrap pending at column 80 this gives 79, which also cancels the wrap.
      col_ = std::max(0, col_ - 1);
      return;
    case 9:
      // Column 10 goes to (10 / 8 + 1) * 8 = 16; from column 72 on, the cursor stops at 79 and
      // does not wrap.
      col_ = col_ < 72 ? (col_ / 8 + 1) * 8 : kBulletinCols - 1;
      return;
    case 10:
      lineFeed();
      return;
    case 13:
      col_ = 0;
      return;
    case 26:
      stopped_ = true;
      return;
    case 27:
      state_ = State::Esc;
      return;
    default:
      glyph(b);
  }
}

// One more byte of a dialect code; pending_ holds what came before.
void BulletinDecoder::codeByte(uint8_t b) {
  const size_t n = pending_.size();  // bytes read so far, the first included
  switch (codes_) {
    case 'P':  // @ X h h
      if (n == 1) {
        if (upper(b) != 'X') return failCode(b);
      } else if (hexValue(b) < 0) {
        return failCode(b);
      } else if (n == 3) {
        // The first hex digit is the background with blink, the second the foreground: @X1F gives
        // 0x1F, bright white on blue.
        const int v = hexValue(static_cast<uint8_t>(pending_[2])) * 16 + hexValue(b);
        state_ = State::Ground;
        pending_.clear();
        if (v == 0x00) {
          rememberedAttr_ = attr_;
        } else if (v == 0xFF) {
          attr_ = rememberedAttr_;
          reverse_ = false;
        } else {
          attr_ = static_cast<uint8_t>(v);
          // The code names the colours as they are to appear, so a reverse left on by SGR 7 must
          // go, or drawAttr would swap them.
          reverse_ = false;
        }
        return;
      }
      break;
    case 'W':  // @ h h @
      if (n < 3) {
        if (hexValue(b) < 0) return failCode(b);
      } else {
        if (b != '@') return failCode(b);
        attr_ = static_cast<uint8_t>(hexValue(static_cast<uint8_t>(pending_[1])) * 16 +
                                     hexValue(static_cast<uint8_t>(pending_[2])));
        reverse_ = false;
        state_ = State::Ground;
        pending_.clear();
        return;
      }
      break;
    case 'R': {  // | d d
      if (!isDigit(b)) return failCode(b);
      if (n == 2) {
        const int v = (pending_[1] - '0') * 10 + (b - '0');
        if (v > 31) return failCode(b);
        if (v < 16) {
          attr_ = static_cast<uint8_t>((attr_ & 0xF0) | v);
        } else {
          // From attribute 0x07, |20 gives background 4 and 0x47, while |28 gives the same
          // background with blink, 0xC7.
          const int bg = v < 24 ? v - 16 : v - 24;
          attr_ = static_cast<uint8_t>((attr_ & 0x0F) | (bg << 4) | (v < 24 ? 0 : 0x80));
        }
        reverse_ = false;
        state_ = State::Ground;
        pending_.clear();
        return;
      }
      break;
    }
    case 'S': {  // 1 letter
      // A code here is a single byte after Ctrl-A, so the state is closed before the letter is
      // looked at, whatever it turns out to be.
      state_ = State::Ground;
      pending_.clear();
      const uint8_t u = upper(b);
      switch (u) {
        case 'N':
          attr_ = 0x07;
          reverse_ = false;
          return;
        case 'H': attr_ |= 0x08; return;
        case 'I': attr_ |= 0x80; return;
        case 'L': newPage(); return;
        case 'K': case 'R': case 'G': case 'Y': case 'B': case 'M': case 'C': case 'W': {
          static constexpr char kLetters[] = "KBGCRMYW";  // by PC colour number
          // The letter's place in kLetters is its colour: R is at 4. The mask 0xF8 keeps blink,
          // background and the bright bit.
          const auto pc = static_cast<uint8_t>(std::string_view(kLetters).find(static_cast<char>(u)));
          attr_ = static_cast<uint8_t>((attr_ & 0xF8) | pc);
          return;
        }
        default:
          if (b >= '0' && b <= '7')
            attr_ = static_cast<uint8_t>((attr_ & 0x8F) | (kAnsiPc[b - '0'] << 4));
          return;  // other letters are codes of other things: nothing shows
      }
    }
    default:
      break;
  }
  pending_.push_back(static_cast<char>(b));
}

// Not a code after all: its first byte is text, and the rest is read again.
void BulletinDecoder::failCode(uint8_t b) {
  // Copied before pending_ is cleared, because the bytes read again may open a new code and refill
  // it. In @X@X1F the second "@" fails the first code: "@X" shows as text and the rest still sets
  // 0x1F. Each replay is a byte shorter than what failed, so the nesting ends.
  std::string again = pending_.substr(1);
  again.push_back(static_cast<char>(b));
  const uint8_t first = static_cast<uint8_t>(pending_[0]);
  pending_.clear();
  state_ = State::Ground;
  glyph(first);
  for (char c : again) {
    if (stopped_ || row_ >= maxRows_) return;
    step(static_cast<uint8_t>(c));
  }
}

int BulletinDecoder::param(size_t i, int otherwise) const {
  return i < params_.size() && params_[i] >= 0 ? params_[i] : otherwise;
}

void BulletinDecoder::csiEnd(uint8_t final) {
  // A count that is missing or 0 moves by one. The erase modes and positions read their parameters
  // again with their own defaults.
  const int n = std::max(1, param(0, 1));
  const size_t screenBottom = top_ + kBulletinScreenRows - 1;
  switch (final) {
    case 'm':
      sgr();
      return;
    case 'A':
      // row_ is never above top_, so the unsigned difference cannot wrap. With top_ 10 and row_
      // 13, a move up by 5 stops at 10.
      row_ = row_ - top_ > static_cast<size_t>(n) ? row_ - static_cast<size_t>(n) : top_;
      return;
    case 'B':
      // A cursor move stops at the bottom row; only lineFeed scrolls the screen on.
      row_ = std::min(screenBottom, row_ + static_cast<size_t>(n));
      return;
    case 'C':
      col_ = std::min(kBulletinCols - 1, col_ + n);
      return;
    case 'E':
      row_ = std::min(screenBottom, row_ + static_cast<size_t>(n));
      col_ = 0;
      return;
    case 'F':
      row_ = row_ - top_ > static_cast<size_t>(n) ? row_ - static_cast<size_t>(n) : top_;
      col_ = 0;
      return;
    case 'G':
      col_ = std::min(n, kBulletinCols) - 1;
      return;
    case 'd':
      row_ = top_ + static_cast<size_t>(std::min(n, kBulletinScreenRows) - 1);
      return;
    case 'X': {
      // A cursor waiting to wrap at column 80 erases from the last column, and col_ itself keeps
      // its pending wrap.
      const int col = std::min(col_, kBulletinCols - 1);
      erase(row_, col, std::min(kBulletinCols, col + n));
      return;
    }
    case 'D':
      col_ = std::max(0, col_ - n);
      return;
    case 'H':
    case 'f': {
      const int r = std::clamp(param(0, 1), 1, kBulletinScreenRows);
      const int c = std::clamp(param(1, 1), 1, kBulletinCols);
      row_ = top_ + static_cast<size_t>(r - 1);
      col_ = c - 1;
      return;
    }
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      return;
    case 'u':
      // The saved row counts from the start of the picture, so it may have scrolled off since: row
      // 3 saved, with top_ now 10, comes back as row 10.
      row_ = std::max(top_, std::min(savedRow_, screenBottom));
      col_ = savedCol_;
      return;
    case 'J': {
      const int mode = param(0, 0);
      const int col = std::min(col_, kBulletinCols - 1);
      if (mode == 2) {
        newPage();
      } else if (mode == 0) {
        erase(row_, col, kBulletinCols);
        // Below the cursor only rows that already exist are blanked, so clearing the screen's rest
        // does not lengthen the picture.
        const size_t last = std::min(screenBottom + 1, pic_.rows.size());
        for (size_t r = row_ + 1; r < last; ++r) erase(r, 0, kBulletinCols);
      } else if (mode == 1) {
        for (size_t r = top_; r < row_ && r < pic_.rows.size(); ++r) erase(r, 0, kBulletinCols);
        erase(row_, 0, col + 1);
      }
      return;
    }
    case 'K': {
      const int mode = param(0, 0);
      const int col = std::min(col_, kBulletinCols - 1);
      if (mode == 0) erase(row_, col, kBulletinCols);
      else if (mode == 1) erase(row_, 0, col + 1);
      else if (mode == 2) erase(row_, 0, kBulletinCols);
      return;
    }
    default:
      return;
  }
}

void BulletinDecoder::sgr() {
  // Parameters act from left to right: from 0x07, ESC [ 1;31 m gives 0x0F, then 0x0C. A bare ESC [
  // m holds one missing parameter, which counts as 0 and resets.
  for (size_t i = 0; i < params_.size(); ++i) {
    const int p = params_[i] < 0 ? 0 : params_[i];
    if (p == 0) {
      attr_ = 0x07;
      reverse_ = false;
    } else if (p == 1) {
      attr_ |= 0x08;
    } else if (p == 22) {
      attr_ &= 0xF7;
    } else if (p == 5 || p == 6) {
      attr_ |= 0x80;
    } else if (p == 25) {
      attr_ &= 0x7F;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      attr_ = static_cast<uint8_t>((attr_ & 0xF8) | kAnsiPc[p - 30]);
    } else if (p == 39) {
      attr_ = static_cast<uint8_t>((attr_ & 0xF8) | 7);
    } else if (p >= 40 && p <= 47) {
      attr_ = static_cast<uint8_t>((attr_ & 0x8F) | (kAnsiPc[p - 40] << 4));
    } else if (p == 49) {
      attr_ &= 0x8F;
    } else if (p >= 90 && p <= 97) {
      attr_ = static_cast<uint8_t>((attr_ & 0xF0) | 0x08 | kAnsiPc[p - 90]);
    } else if (p >= 100 && p <= 107) {
      // The background has three bits and no bright one, so 100-107 look the same as 40-47.
      attr_ = static_cast<uint8_t>((attr_ & 0x8F) | (kAnsiPc[p - 100] << 4));
    } else if (p == 38 || p == 48) {
      // 256-colour and true-colour forms: their numbers are skipped.
      const int form = param(i + 1, -1);
      // Moves i to the last number of the form, and the loop steps past it. Otherwise the 5 and 1
      // of 38;5;1 would turn on blink and bright.
      i += form == 5 ? 2 : form == 2 ? 4 : 0;
    }
  }
}

uint8_t BulletinDecoder::drawAttr() const {
  if (!reverse_) return attr_;
  // Only the colour bits trade places, while bright and blink stay where they are: 0x1F is drawn
  // as 0x79.
  return static_cast<uint8_t>((attr_ & 0x88) | ((attr_ & 0x70) >> 4) | ((attr_ & 0x07) << 4));
}

BulletinRow* BulletinDecoder::rowAt(size_t row) {
  if (row >= maxRows_) {
    pic_.cut = true;
    stopped_ = true;
    return nullptr;
  }
  if (pic_.rows.size() <= row) {
    // Grow by doubling, but never hold room for more rows than the cap.
    if (pic_.rows.capacity() <= row)
      pic_.rows.reserve(std::min(maxRows_, std::max(row + 1, 2 * pic_.rows.capacity())));
    // Resizing may move the rows, so a pointer from an earlier call must not be kept. Rows skipped
    // by the cursor are filled with default blanks.
    pic_.rows.resize(row + 1);
  }
  return &pic_.rows[row];
}

void BulletinDecoder::glyph(uint8_t g) {
  if (col_ >= kBulletinCols) {
    col_ = 0;
    lineFeed();
  }
  BulletinRow* row = rowAt(row_);
  if (!row) return;
  (*row)[static_cast<size_t>(col_)] = {g, drawAttr()};
  ++col_;
}

void BulletinDecoder::lineFeed() {
  ++row_;
  // Keeps the cursor within the 25 rows: with top_ 0, reaching row 25 moves top_ to 1.
  if (row_ >= top_ + kBulletinScreenRows) top_ = row_ - (kBulletinScreenRows - 1);
}

void BulletinDecoder::newPage() {
  // Counts the rows that exist, not the cursor's row, so trailing line feeds that drew nothing
  // leave no gap before the new page.
  top_ = pic_.rows.size();
  row_ = top_;
  col_ = 0;
}

void BulletinDecoder::erase(size_t row, int from, int to) {
  if (from >= to) return;
  // The row cap does not limit repeated erasing of the same cells, but this running total does:
  // clearing a full screen adds 25 * 80 = 2000.
  erased_ += static_cast<size_t>(to - from);
  if (erased_ > kBulletinMaxErase) {
    pic_.cut = true;
    stopped_ = true;
    return;
  }
  BulletinRow* r = rowAt(row);
  if (!r) return;
  const BulletinCell blank{' ', drawAttr()};
  std::fill(r->begin() + from, r->begin() + to, blank);
}

BulletinPicture DECODEBULLETIN(std::string_view bytes, char codes, size_t maxRows,
                               BulletinCharset charset) {
  BulletinDecoder decoder(codes, maxRows, charset);
  decoder.feed(bytes);
  return decoder.finish();
}
