// The items a conference's limit (settings/news_limit.h) lets into the
// bulletins, asked in the export's order, newest (last key) first: the
// first N, or those dated within the last D days counting today. An item
// whose date text cannot be read as a date has no age and is kept.
#pragma once

#include "news/date_time_text.h"
#include "news/news_table.h"
#include "settings/news_limit.h"

class NewestItems {
 public:
  NewestItems(const NewsLimit& limit, const NewsMoment& today, int dateFmt);

  // Whether the item goes into the bulletins; called once per item the
  // export would write, newest first.
  bool keep(const NewsRecT& rec);

 private:
  NewsLimit limit_;
  long firstDay_ = 0;  // the oldest day kept (Days)
  int dateFmt_ = 0;
  int kept_ = 0;
};

// Days since 1970-01-01 of a calendar date.
long DAYNUMBER(int year, int month, int day);
