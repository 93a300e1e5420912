// Two-step codes against RFC 6238's test vectors, the box their keys are
// sealed in, and the text forms of keys and identifiers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "auth/hashing_gate.hpp"
#include "auth/key_box.hpp"
#include "auth/totp.hpp"
#include "db/ids.hpp"

namespace dv {
namespace {

// RFC 6238 appendix B, SHA-1 key "12345678901234567890"; the RFC lists 8
// digits, of which a 6-digit code is the last six.
TEST(Totp, MatchesTheRfcVectors) {
  // 20 bytes are 160 bits, or exactly 32 characters of 5 bits, so no padding arises.
  const auto key = auth::base32_encode("12345678901234567890");
  EXPECT_EQ(key, "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
  // Time 59 lies in step 59 / 30 = 1. 1111111109 and 1111111111 fall on either side of the step
  // that begins at 1111111110. Codes are compared as text because some start with 0, and the last
  // time needs more than 32 bits.
  const std::pair<std::int64_t, const char*> vectors[] = {
      {59, "287082"},         {1111111109, "081804"}, {1111111111, "050471"},
      {1234567890, "005924"}, {2000000000, "279037"}, {20000000000, "353130"},
  };
  for (const auto& [time, code] : vectors) EXPECT_EQ(auth::totp_code(key, time), code) << time;
}

TEST(Totp, AcceptsOneStepOfDriftEitherWay) {
  const auto key = auth::new_totp_key();
  // 20 seconds into step 56666666, so the three offsets must give steps 56666665, 56666666 and
  // 56666667.
  const std::int64_t now = 1'700'000'000;
  for (std::int64_t offset : {-30, 0, 30})
    EXPECT_EQ(auth::totp_step(key, auth::totp_code(key, now + offset), now), (now + offset) / 30);
  const std::set<std::string> window = {auth::totp_code(key, now - 30), auth::totp_code(key, now),
                                        auth::totp_code(key, now + 30)};
  for (std::int64_t offset : {-90, -60, 60, 90}) {
    const auto code = auth::totp_code(key, now + offset);
    // Codes have only six digits, so one from a step outside the window can happen to equal one
    // inside it. Such a code is rightly accepted and is left out of the check.
    if (!window.contains(code)) {
      EXPECT_FALSE(auth::totp_step(key, code, now)) << offset;
    }
  }
  EXPECT_FALSE(auth::totp_step(key, "12345", now));
  EXPECT_FALSE(auth::totp_step(key, "1234567", now));
}

TEST(Base32, RoundTripsAndReadsWhatPeopleType) {
  EXPECT_EQ(auth::base32_decode("gezd gnbv gy3t qojq gezd gnbv gy3t qojq"), "12345678901234567890");
  // One byte is 8 bits but takes two characters, 10 bits; decoding must drop the 2 left over.
  EXPECT_EQ(auth::base32_decode(auth::base32_encode("f")), "f");
  // The digit 1 is not in the base32 alphabet and must be reported, not skipped as spaces are.
  EXPECT_THROW(auth::base32_decode("GEZ1"), std::invalid_argument);
}

// Two admins setting up their second step on a fresh server both reach for
// the not yet written key: each must get the one key, never a partial file.
TEST(KeyBox, RacingFirstUsesShareOneKey) {
  // The race exists only while no key has been written, so every round begins with an empty
  // directory.
  for (int round = 0; round < 20; ++round) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("dv-box-race-" + std::to_string(::getpid()) + "-" + std::to_string(round));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Sized in advance and not resized, so the reference each thread holds to its own element
    // stays valid.
    std::vector<std::string> sealed(8);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (auto& one : sealed) {
      threads.emplace_back([&one, &dir, &failures] {
        // An exception leaving a thread would end the whole test program, so it is counted
        // instead.
        try {
          one = auth::two_step_box(dir).seal("JBSWY3DPEHPK3PXP");
        } catch (const std::exception&) {
          ++failures;
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0) << "round " << round;
    // After a failure some elements are still empty and there is nothing in them to open.
    if (failures == 0) {
      // Opened after the race, this box has the key that stayed on disk; text sealed under another
      // key would not open with it.
      const auto box = auth::two_step_box(dir);
      for (const auto& one : sealed) EXPECT_EQ(box.open(one), "JBSWY3DPEHPK3PXP") << "round " << round;
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(HashingGate, BoundsChecksInFlightPerAccountAndPerAddress) {
  auth::HashingGate gate(1, 2);
  auto first = gate.enter("amna@dunvelo.test", "10.0.0.1");
  ASSERT_TRUE(first);
  struct Case {
    const char* account;
    const char* address;
    bool admitted;
  };
  // Keeps the passes alive between cases. A pass dropped at the end of its turn would give its
  // place back, and the third case would be admitted.
  std::vector<std::optional<auth::HashingGate::Pass>> held;
  // With limits of 1 per account and 2 per address, hiba takes the second place at 10.0.0.1. The
  // last case also shows that omar's refused attempt did not leave the account marked busy.
  for (const auto& c : {Case{"amna@dunvelo.test", "10.0.0.2", false},  // the account is busy, from anywhere
                        Case{"hiba@dunvelo.test", "10.0.0.1", true},
                        Case{"omar@dunvelo.test", "10.0.0.1", false},  // the address has two running
                        Case{"omar@dunvelo.test", "10.0.0.2", true}}) {
    held.push_back(gate.enter(c.account, c.address));
    EXPECT_EQ(held.back().has_value(), c.admitted) << c.account << " from " << c.address;
  }
  first.reset();
  EXPECT_TRUE(gate.enter("amna@dunvelo.test", "10.0.0.1")) << "a finished check frees its places";
}

TEST(Ids, AreTwentySixCrockfordCharactersInTimeOrder) {
  const unsigned char zero[10] = {};
  const unsigned char ones[10] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(db::encode_id(0, zero), "00000000000000000000000000");
  // The first 10 characters are the time, here 1; the 80 one-bits fill the other 16, each Z
  // standing for 5 of them.
  EXPECT_EQ(db::encode_id(1, ones), "0000000001ZZZZZZZZZZZZZZZZ");
  // The highest random part in one millisecond still sorts below the lowest in the next, so
  // comparing ids as text follows time.
  EXPECT_LT(db::encode_id(1'700'000'000'000, ones), db::encode_id(1'700'000'000'001, zero));

  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    auto id = db::new_id();
    EXPECT_EQ(id.size(), 26u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEFGHJKMNPQRSTVWXYZ"), std::string::npos) << id;
    seen.insert(id);
  }
  // The set merges duplicates. Ids made in the same millisecond share their time part, so only the
  // rest can tell them apart.
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace dv
