// Reading back what KVINTAKE stored: every live record with its memo text,
// and the index keys in key order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "db/tfile.h"
#include "news/news_table.h"

namespace kvtest {

// One stored item as it reads back.
struct Item {
  std::string conf, seq, date, title, time;
  bool include = true;
  bool hasMemo = false;
  std::string text;  // memo text as read back, without the end mark
  bool operator==(const Item&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "{'" << i.conf << "' '" << i.seq << "' '" << i.title << "' '" << i.time << "' '"
            << i.date << "' incl=" << i.include << " memo=" << i.hasMemo << " '" << i.text
            << "'}";
}

inline std::string padded(const std::string& s, std::size_t width) {
  return s.substr(0, width) + std::string(width - std::min(width, s.size()), ' ');
}

// What an item of these texts reads back as.
inline Item want(const std::string& conf, const std::string& seq, const std::string& title,
          const std::string& time, const std::string& date, const char* text) {
  Item i{conf, seq, padded(date, 20), padded(title, 50), padded(time, 11), false, text != nullptr,
         text ? text : ""};
  return i;
}

// Every record of the table in record order, and the index in key order.
struct Stored {
  std::vector<Item> items;       // live records
  std::vector<int32_t> recnos;   // their numbers
  std::vector<std::pair<std::string, int32_t>> keys;
};

inline Stored readBack() {
  Stored s;
  const int16_t t = TFDOPEN("NEWSTEXT");
  EXPECT_GT(t, 0);
  const int16_t x = TFIOPEN("NEWSTEXT");
  EXPECT_GT(x, 0);
  if (t <= 0 || x <= 0) return s;
  const int32_t n = TFDRECCOUNT(t);
  for (int32_t r = 1; r <= n; ++r) {
    NewsRecT rec;
    if (TFDREAD(t, r, &rec) != 0) continue;
    Item i{rec.ConfNr, rec.SeqNr, rec.FmtDate, rec.Title, rec.Time, rec.Incl != 0, rec.Memo != 0,
           ""};
    if (i.hasMemo) {
      std::vector<char> buf(30001);
      EXPECT_EQ(TFDMEMOREAD(t, rec.Memo, buf.data()), 0);
      i.text = buf.data();
    }
    s.items.push_back(i);
    s.recnos.push_back(r);
  }
  char key[9];
  for (int32_t r = TFIFIRST(x, key); r > 0; r = TFINEXT(x, key)) s.keys.emplace_back(key, r);
  EXPECT_EQ(TFDCLOSE(t), 0);
  EXPECT_EQ(TFICLOSE(x), 0);
  return s;
}

// The keys the index must hold for these items, in key order.
inline std::vector<std::pair<std::string, int32_t>> keysOf(const Stored& s) {
  std::vector<std::pair<std::string, int32_t>> keys;
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    char key[9];
    NEWSKEY(s.items[i].conf.c_str(), s.items[i].seq.c_str(), key);
    keys.emplace_back(key, s.recnos[i]);
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return keys;
}

}  // namespace kvtest
