/*
 * Checks how a worker thread's reports and questions reach the UI thread, and how answers travel
 * back. A worker goes through a ChannelOwner, while the test thread stands in for the UI thread:
 * the receiver's callback runs as events are pumped and moves what the channel holds into taken.
 * The tests therefore pump events before they look at the reports.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "progress_channel.h"

namespace {

// A receiver on the UI thread that takes what the channel holds when told.
struct Receiver {
  QObject object;
  std::shared_ptr<ProgressChannel> channel;
  std::vector<WorkerReport> taken;
  int calls = 0;

  Receiver()
      : channel(std::make_shared<ProgressChannel>(&object, [this] {
          ++calls;
          for (WorkerReport& report : channel->Take()) taken.push_back(std::move(report));
        })) {}
};

}  // namespace

TEST(ProgressChannel, DeliversABurstInOrderInFewCalls) {
  Receiver receiver;
  constexpr int kCount = 5000;
  // The worker captures its own shared pointer, so it does not depend on the receiver to keep the
  // channel alive.
  std::thread worker([channel = receiver.channel] {
    ChannelOwner owner(channel);
    for (int i = 0; i < kCount; ++i) owner.AppendLog(std::to_string(i));
    owner.PostConversionDone(1);
  });
  // Joining before events are pumped puts all 5001 reports in the queue first; otherwise the
  // single call expected below would depend on timing.
  worker.join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.taken.size() == kCount + 1; }));
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(receiver.taken[i].kind, WorkerReport::Kind::Log);
    ASSERT_EQ(receiver.taken[i].text, std::to_string(i));
  }
  EXPECT_EQ(receiver.taken.back().kind, WorkerReport::Kind::Done);
  EXPECT_EQ(receiver.taken.back().value, 1);
  // Everything queued before the UI thread ran came in one call.
  EXPECT_EQ(receiver.calls, 1);
}

TEST(ProgressChannel, AQuestionWaitsForItsAnswer) {
  Receiver receiver;
  auto asked = std::async(std::launch::async, [channel = receiver.channel] {
    return ChannelOwner(channel).AskFileExists("exists");
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.taken.empty(); }));
  EXPECT_EQ(receiver.taken[0].kind, WorkerReport::Kind::Ask);
  EXPECT_EQ(receiver.taken[0].text, "exists");
  // The answer has to come before asked.get(): that call blocks this thread until the worker
  // returns, and the worker waits for the answer.
  receiver.channel->Answer({OverwritePolicy::AutoRename, true});
  const FileExistsAnswer answer = asked.get();
  EXPECT_EQ(answer.choice, OverwritePolicy::AutoRename);
  EXPECT_TRUE(answer.bRemember);
}

TEST(ProgressChannel, ClosingAnswersTheWaitingQuestionAndDropsEverythingLater) {
  Receiver receiver;
  auto asked = std::async(std::launch::async, [channel = receiver.channel] {
    return ChannelOwner(channel).AskFileExists("exists");
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.taken.empty(); }));
  receiver.channel->Close();
  EXPECT_EQ(asked.get().choice, std::nullopt);

  ChannelOwner owner(receiver.channel);
  owner.AppendLog("late");
  owner.PostConversionDone(1);
  // This question is asked on the test thread itself, where nobody could answer it, so a closed
  // channel must return at once.
  EXPECT_EQ(owner.AskFileExists("again").choice, std::nullopt);
  // Gives late reports a chance to arrive; without it the count of one, the first question, would
  // prove nothing.
  QCoreApplication::processEvents();
  EXPECT_EQ(receiver.taken.size(), 1u);
}
