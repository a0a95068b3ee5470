// Random additions and removals checked step by step against an in-memory
// multiset of (key, record number), with the index closed and reopened at
// random points; also inside sessions with a block cache of a few blocks,
// so that changed blocks are pushed out to the file between commits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfsession.h"
#include "db/tfslot.h"
#include "tests/support/temp_dir.h"

namespace {

struct Config {
  const char* name;
  int keyLen;
  char type;        // 'C' or 'N'
  int steps;
  int keyPool;      // distinct keys drawn from
  int recPool;      // distinct record numbers drawn from
  int target;       // size the index swings around
  int minDepth;     // tree depth that must have occurred
  unsigned seed;
  int cacheBlocks = 0;  // block cache size; 0 keeps the default
  bool session = false; // every stretch between reopens is one session
};

// Independent model of the key order: signed bytes over the whole length,
// or doubles; then record number.
struct Model {
  int keyLen;
  bool numeric;
  int cmpKey(const std::string& a, const std::string& b) const {
    if (numeric) {
      double x, y;
      std::memcpy(&x, a.data(), 8);
      std::memcpy(&y, b.data(), 8);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    for (int i = 0; i < keyLen; ++i) {
      const int x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    return 0;
  }
  bool operator()(const std::pair<std::string, int32_t>& a,
                  const std::pair<std::string, int32_t>& b) const {
    const int c = cmpKey(a.first, b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  }
};

using Set = std::set<std::pair<std::string, int32_t>, Model>;

class IndexModel : public ::testing::TestWithParam<Config> {
 protected:
  Config c = GetParam();
  Model order{c.keyLen, c.type == 'N'};
  Set model{order};
  std::mt19937 rng{c.seed};
  std::vector<std::string> keys;
  int16_t h = -1;
  int maxDepth = 0;
  std::vector<char> buf = std::vector<char>(c.keyLen + 1);

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  std::string makeKey() {
    std::string k(c.keyLen, '\0');
    if (c.type == 'N') {
      const double d = (pick(2000) - 1000) / 8.0;
      std::memcpy(k.data(), &d, 8);
      return k;
    }
    // No NUL bytes (they end a key); high bytes sort before low ones.
    static const char alphabet[] = "AB09 z~\x80\xC3\xFF";
    for (auto& ch : k) ch = alphabet[pick(sizeof alphabet - 1)];
    return k;
  }

  std::string got() const { return std::string(buf.data(), c.keyLen); }

  int savedCacheBlocks = TfIndexCacheBlocks;
  void SetUp() override {
    if (c.cacheBlocks) TfIndexCacheBlocks = c.cacheBlocks;
  }
  void TearDown() override { TfIndexCacheBlocks = savedCacheBlocks; }

  void reopen() {
    ASSERT_EQ(TFICLOSE(h), 0) << TfErr;
    if (c.session) {
      ASSERT_EQ(TFSCOMMIT(), 0) << TfErr;
      ASSERT_EQ(TFSBEGIN("."), 0) << TfErr;
    }
    h = TFIOPEN("MODEL");
    ASSERT_GT(h, 0);
  }

  // The entry after (key, rec) in the model, or none.
  Set::iterator after(const std::string& key, int32_t rec) { return model.upper_bound({key, rec}); }
  Set::iterator before(const std::string& key, int32_t rec) {
    auto it = model.lower_bound({key, rec});
    return it == model.begin() ? model.end() : std::prev(it);
  }

  // One step from the walk position, checked against the expected entry.
  void expectStep(bool forward, Set::iterator want, const char* what) {
    const int32_t r = forward ? TFINEXT(h, buf.data()) : TFIPREV(h, buf.data());
    if (want == model.end()) {
      EXPECT_EQ(r, 0) << what;
      return;
    }
    ASSERT_EQ(r, want->second) << what << " TfErr " << TfErr;
    EXPECT_EQ(got(), want->first) << what;
  }

  void checkWalks() {
    std::vector<std::pair<std::string, int32_t>> fwd, back;
    for (int32_t r = TFIFIRST(h, buf.data()); r > 0; r = TFINEXT(h, buf.data())) {
      fwd.emplace_back(got(), r);
      ASSERT_LE(fwd.size(), model.size());
    }
    ASSERT_EQ(TfErr, model.empty() ? TFE_IFIRST_EMPTY : 0);
    maxDepth = std::max(maxDepth, TFINDEX(h)->posLevel + 1);
    for (int32_t r = TFILAST(h, buf.data()); r > 0; r = TFIPREV(h, buf.data())) {
      back.emplace_back(got(), r);
      ASSERT_LE(back.size(), model.size());
    }
    maxDepth = std::max(maxDepth, TFINDEX(h)->posLevel + 1);
    ASSERT_TRUE(std::equal(fwd.begin(), fwd.end(), model.begin(), model.end()));
    ASSERT_TRUE(std::equal(back.begin(), back.end(), model.rbegin(), model.rend()));
  }

  // The first entry whose key is not less than want; -1 and 2103 when none.
  void checkFind(std::string want) {
    auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) {
      return order.cmpKey(e.first, want) >= 0;
    });
    std::memcpy(buf.data(), want.data(), want.size());
    buf[want.size()] = 0;
    const int32_t r = TFIFINDKEY(h, buf.data());
    if (model.empty()) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(TfErr, TFE_IFIND_EMPTY);
    } else if (it == model.end()) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(TfErr, TFE_IFIND_NONE);
      expectStep(true, model.begin(), "next after a failed find");
    } else {
      ASSERT_EQ(r, it->second) << "TfErr " << TfErr;
      EXPECT_EQ(got(), it->first);
      expectStep(true, std::next(it), "next after find");
    }
  }

  void checkFinds() {
    if (!model.empty()) {
      auto it = std::next(model.begin(), pick(static_cast<int>(model.size())));
      checkFind(it->first);
    }
    checkFind(keys[pick(static_cast<int>(keys.size()))]);
    if (c.type == 'C') {
      // A prefix ended by a NUL: zero bytes after it.
      std::string k = keys[pick(static_cast<int>(keys.size()))];
      const int len = pick(c.keyLen);
      k = k.substr(0, len) + std::string(c.keyLen - len, '\0');
      checkFind(k);
      checkFind(std::string(c.keyLen, '\x7F'));  // above every key
    } else {
      const double big = 1e300;
      std::string k(8, '\0');
      std::memcpy(k.data(), &big, 8);
      checkFind(k);
    }
  }
};

TEST_P(IndexModel, AgreesWithAMultisetAfterEveryStep) {
  kvtest::TempDir dir;
  struct EndSession {  // a failed step leaves the session, inside the directory
    ~EndSession() {
      if (TFSACTIVE()) TFSROLLBACK();
    }
  } endSession;
  ASSERT_EQ(TFICREATE("MODEL", c.keyLen, c.type, 0, "Model"), 0);
  if (c.session) {
    ASSERT_EQ(TFSBEGIN("."), 0) << TfErr;
  }
  h = TFIOPEN("MODEL");
  ASSERT_GT(h, 0);
  for (int i = 0; i < c.keyPool; ++i) keys.push_back(makeKey());

  bool growing = true;
  for (int step = 0; step < c.steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int size = static_cast<int>(model.size());
    if (size >= c.target) growing = false;
    if (size == 0) growing = true;
    const bool add = pick(100) < (growing ? 70 : 30);

    if (add || model.empty()) {
      const std::string& key = keys[pick(c.keyPool)];
      const int32_t rec = 1 + pick(c.recPool);
      ASSERT_EQ(TFIPUTKEY(h, key.c_str(), rec), 0) << "step " << step << " TfErr " << TfErr;
      model.insert({key, rec});
      // Positioned on the new entry.
      const bool forward = pick(2) == 0;
      expectStep(forward, forward ? after(key, rec) : before(key, rec), "step after add");
    } else if (pick(10) == 0) {
      // Not present: the same key with a record number not stored with it.
      const std::string& key = keys[pick(c.keyPool)];
      const int32_t rec = c.recPool + 1 + pick(5);
      EXPECT_EQ(TFIDELKEY(h, key.c_str(), rec), -1);
      EXPECT_EQ(TfErr, 0);
    } else {
      auto it = std::next(model.begin(), pick(size));
      const auto gone = *it;
      ASSERT_EQ(TFIDELKEY(h, gone.first.c_str(), gone.second), 0)
          << "step " << step << " TfErr " << TfErr;
      EXPECT_EQ(TfErr, 0);
      model.erase(it);
      // The walk goes on from the gap that the removal left.
      const bool forward = pick(2) == 0;
      expectStep(forward,
                 forward ? after(gone.first, gone.second) : before(gone.first, gone.second),
                 "step after removal");
      if (model.empty()) {
        EXPECT_EQ(TFINDEX(h)->root, 1);
        EXPECT_EQ(TFINDEX(h)->freeBlock, 2);
      }
    }
    if (HasFatalFailure()) return;
    if (pick(40) == 0) {
      reopen();
      if (HasFatalFailure()) return;
    }
    ASSERT_EQ(TFICHECK(h), 0) << "step " << step << " TfErr " << TfErr;
    checkWalks();
    if (HasFatalFailure()) return;
    checkFinds();
    if (HasFatalFailure()) return;
  }
  reopen();
  checkWalks();
  EXPECT_EQ(TFICLOSE(h), 0);
  if (c.session) {
    EXPECT_EQ(TFSCOMMIT(), 0) << TfErr;
  }
  EXPECT_GE(maxDepth, c.minDepth);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, IndexModel,
    ::testing::Values(
        // Four entries a node: deep trees quickly.
        Config{"Key100", 100, 'C', 5000, 40, 12, 250, 4, 11},
        Config{"Key60", 60, 'C', 4000, 30, 20, 300, 4, 23},
        // News keys: 29 entries a node.
        Config{"Key8", 8, 'C', 3000, 200, 10, 900, 3, 37},
        Config{"Numeric", 8, 'N', 2500, 300, 6, 700, 2, 41},
        // A cache smaller than one path, inside sessions.
        Config{"Key100SmallCacheInSessions", 100, 'C', 3000, 40, 12, 250, 4, 13, 3, true},
        Config{"Key8SmallCacheInSessions", 8, 'C', 3000, 200, 10, 900, 3, 43, 2, true},
        // A cache of one page: every level of the path still has its own.
        Config{"Key100CacheOfOnePage", 100, 'C', 2000, 40, 12, 250, 4, 17, 1}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
