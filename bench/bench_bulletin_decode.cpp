// Decoding bulletins for View: 1000 Simple items in each dialect (about
// 9,000 rows, under the row cap), and 10 MB of random bytes, which runs
// into the cap.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "export/layouts/bulletin_decode.h"
#include "export/layouts/simple_item.h"
#include "settings/options.h"

namespace {

// The shared BoardOptions is reset before the dialect is set, so settings left by an earlier
// benchmark do not change the text.
std::string simpleBulletin(char codes, int items) {
  DEFAULTOPTIONS();
  BoardOptions.Codes = codes;
  EXPORTJOB job;
  job.ItemText = "A line of news text, much like the others.\nAnd a second one.\n";
  BulletinText out;
  for (int i = 0; i < items; ++i) {
    job.Item = {0, 0, "Item " + std::to_string(i), "16:30:57", "December 3, 1988"};
    SIMPLEBODY(job, out, nullptr);
  }
  return out.bytes();
}

void BM_DecodeSimple(benchmark::State& state) {
  // DenseRange(0, 4) below supplies the index: 0 is A and 4 is S. A wider range needs a longer
  // string.
  const char codes = "APWRS"[state.range(0)];
  // Made once before the loop, so building the text is not timed.
  const std::string bytes = simpleBulletin(codes, 1000);
  size_t rows = 0;
  for (auto _ : state) {
    BulletinPicture pic = DECODEBULLETIN(bytes, codes);
    rows = pic.rows.size();
    benchmark::DoNotOptimize(pic);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.SetLabel(std::string(1, codes) + ", " + std::to_string(rows) + " rows");
}
BENCHMARK(BM_DecodeSimple)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_DecodeNoise(benchmark::State& state) {
  // The fixed seed gives the same bytes on every run, which keeps timings comparable.
  std::mt19937 random(15);
  std::string bytes(10 * 1024 * 1024, '\0');
  for (char& c : bytes) {
    // The value 26 does not occur in the input: each one becomes 27, which therefore turns up
    // about twice as often as other values.
    const auto b = random() & 0xFF;
    c = static_cast<char>(b == 26 ? 27 : b);
  }
  for (auto _ : state) {
    BulletinPicture pic = DECODEBULLETIN(bytes, 'A');
    benchmark::DoNotOptimize(pic);
  }
}
BENCHMARK(BM_DecodeNoise)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
