// The export's step thread: none on one processor; on two, one thread that
// runs every step handed to it, in turn.
#include "export/run/step_thread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/cpu_mask.h"

namespace {

TEST(StepThread, NoneOnOneProcessor) {
  kvtest::CpuMask one(1);
  ASSERT_TRUE(one.ok());
  StepThread steps("test-steps");
  EXPECT_FALSE(steps.ready());
}

TEST(StepThread, OneThreadRunsEveryStepInTurn) {
  kvtest::CpuMask two(2);
  if (!two.ok()) GTEST_SKIP() << "one processor";
  StepThread steps("test-steps");
  ASSERT_TRUE(steps.ready());
  std::vector<int> order;
  std::vector<std::thread::id> ranOn;
  for (int i = 0; i < 3; ++i) {
    steps.start([&order, &ranOn, i] {
      order.push_back(i);
      ranOn.push_back(std::this_thread::get_id());
    });
    steps.wait();
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(ranOn.size(), 3u);
  EXPECT_NE(ranOn[0], std::this_thread::get_id());
  // Started once, reused for every step.
  EXPECT_EQ(ranOn[1], ranOn[0]);
  EXPECT_EQ(ranOn[2], ranOn[0]);
}

}  // namespace
