#include "memory_admission.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the pieces of work saw while they held their admission.
struct Witness {
  std::mutex mutex;
  std::vector<size_t> order;    // tickets in the order they came in
  std::vector<size_t> holding;  // tickets admitted and not yet released
  uint64_t bytesHeld = 0;
  uint64_t mostBytesHeld = 0;     // over every moment with more than one piece
  bool bigSharedItsTurn = false;  // a piece over the budget had company

  void Enter(size_t ticket, uint64_t bytes, uint64_t budget) {
    std::lock_guard lock(mutex);
    order.push_back(ticket);
    holding.push_back(ticket);
    bytesHeld += bytes;
    if (holding.size() > 1) {
      mostBytesHeld = std::max(mostBytesHeld, bytesHeld);
      if (bytes > budget || bytesHeld > budget) bigSharedItsTurn = true;
    }
  }
  void Leave(size_t ticket, uint64_t bytes) {
    std::lock_guard lock(mutex);
    std::erase(holding, ticket);
    bytesHeld -= bytes;
  }
};

}  // namespace

// Runs each piece on a thread of its own, started from the last ticket to
// the first; each holds its bytes a while.
void RunPieces(MemoryAdmission& admission, const std::vector<uint64_t>& bytes, Witness& witness) {
  std::vector<std::thread> threads;
  for (size_t i = bytes.size(); i-- > 0;) {
    threads.emplace_back([&, i] {
      ASSERT_TRUE(admission.Admit(i, bytes[i]));
      witness.Enter(i, bytes[i], admission.Budget());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      witness.Leave(i, bytes[i]);
      admission.Release(bytes[i]);
    });
  }
  for (std::thread& t : threads) t.join();
}

// Pieces that each take the whole budget run one after the other, by ticket.
TEST(MemoryAdmission, AdmitsByTicket) {
  MemoryAdmission admission(10);
  Witness witness;
  RunPieces(admission, {10, 10, 10, 10, 10}, witness);
  EXPECT_EQ(witness.order, (std::vector<size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(witness.mostBytesHeld, 0u) << "two pieces at once";
}

// Never beyond the budget together, and the piece larger than the budget
// holds it alone.
TEST(MemoryAdmission, StaysWithinTheBudgetAndTheLargeOneRunsAlone) {
  MemoryAdmission admission(10);
  Witness witness;
  RunPieces(admission, {4, 4, 4, 25, 3, 3, 10, 1}, witness);
  EXPECT_EQ(witness.order.size(), 8u);
  EXPECT_LE(witness.mostBytesHeld, 10u);
  EXPECT_GT(witness.mostBytesHeld, 4u) << "small pieces should share the budget";
  EXPECT_FALSE(witness.bigSharedItsTurn);
}

// Work redone out of turn needs only room; Quit ends every wait.
TEST(MemoryAdmission, OutOfTurnNeedsOnlyRoomAndQuitEndsTheWaits) {
  MemoryAdmission admission(10);
  ASSERT_TRUE(admission.Admit(0, 6));
  EXPECT_TRUE(admission.AdmitOutOfTurn(4));  // ticket 1 has not come, room has
  bool secondAdmitted = true;
  std::thread waiting([&] { secondAdmitted = admission.Admit(1, 1); });  // no room left
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  admission.Quit();
  waiting.join();
  EXPECT_FALSE(secondAdmitted);
  EXPECT_FALSE(admission.AdmitOutOfTurn(1));
}
