// Writes one feed as RSS 2.0 and as Atom 1.0 with npm's feed package.
//
// Usage: node make_feeds.js MODULES ENTRIES.json OUT.rss OUT.atom
//
// ENTRIES.json: [{"id", "title", "link", "date" (ISO), "description",
// "content" (optional)}], newest first as feeds list them.
'use strict';
const fs = require('fs');
const path = require('path');
const { Feed } = require(path.join(process.argv[2], 'feed'));

const entries = JSON.parse(fs.readFileSync(process.argv[3], 'utf8'));
const feed = new Feed({
  title: 'Network news',
  description: 'News of the network',
  id: 'https://news.example.org/',
  link: 'https://news.example.org/',
  copyright: 'the network',
  updated: new Date(entries[0].date),
  author: { name: 'The SysOp' },
});
for (const e of entries) {
  const item = { title: e.title, id: e.id, link: e.link, date: new Date(e.date),
                 description: e.description };
  if (e.content) item.content = e.content;
  feed.addItem(item);
}
fs.writeFileSync(process.argv[4], feed.rss2());
fs.writeFileSync(process.argv[5], feed.atom1());
