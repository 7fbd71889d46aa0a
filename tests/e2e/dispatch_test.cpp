// Start-up's reading of the command line, and the single-instance guard.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/Dispatch.h"
#include "platform/InstanceGuard.h"

namespace lumora {
namespace {

// The cases show that only a..z are upper-cased and only the first two characters are kept:
// "/c:1234" becomes "/C".
TEST(Dispatch, SwitchIsUpperCasedAndCutToTwoCharacters) {
  struct Case {
    const char* arg;
    const char* expected;
  } cases[] = {
      {"/saver", "/S"}, {"s", "S"},   {"sx", "SX"}, {"/c:1234", "/C"}, {"", ""},
      {"-p", "-P"},     {"\xe9s", "\xe9S"},  // only a..z change: 0xE9 stays
  };
  // Streaming c.arg into the failure message names the case that failed.
  for (const auto& c : cases) EXPECT_EQ(SwitchOf(c.arg), c.expected) << c.arg;
}

// S, P and A map the same with "/", "-" or no prefix on either kind of file. On an ".EXE" every
// other switch, the empty one included, plays; on other files the empty switch and C configure and
// the rest do nothing.
TEST(Dispatch, ModeTable) {
  struct Case {
    const char* Switch;
    RunMode scr;  // on a file whose extension is not ".EXE"
    RunMode exe;  // on an ".EXE" file
  } cases[] = {
      {"/S", RunMode::Play, RunMode::Play},           {"-S", RunMode::Play, RunMode::Play},
      {"S", RunMode::Play, RunMode::Play},            {"/P", RunMode::Preview, RunMode::Preview},
      {"-P", RunMode::Preview, RunMode::Preview},     {"P", RunMode::Preview, RunMode::Preview},
      {"/A", RunMode::Password, RunMode::Password},   {"-A", RunMode::Password, RunMode::Password},
      {"A", RunMode::Password, RunMode::Password},    {"", RunMode::Configure, RunMode::Play},
      {"/C", RunMode::Configure, RunMode::Play},      {"-C", RunMode::Configure, RunMode::Play},
      {"C", RunMode::Configure, RunMode::Play},       {"SX", RunMode::Nothing, RunMode::Play},
      {"/X", RunMode::Nothing, RunMode::Play},        {"-R", RunMode::Nothing, RunMode::Play},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModeFor(c.Switch, false), c.scr) << c.Switch;
    EXPECT_EQ(ModeFor(c.Switch, true), c.exe) << c.Switch;
  }
}

// Leading blanks are accepted but trailing ones are not (see "12 " below). The sign goes before
// "$", and eight hexadecimal digits wrap as 32 bits: "$FFFFFFFF" is -1.
TEST(Dispatch, StrToIntAcceptsTheStandardForms) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"1234", 1234},          {"  42", 42},         {"-7", -7},
      {"+7", 7},               {"$1F", 31},          {"0X1F", 31},
      {"0x1f", 31},            {"-$10", -16},        {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN}, {"$FFFFFFFF", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(Dispatch, StrToIntRejectsEverythingElse) {
  // "2147483648" is one past INT32_MAX, and "$100000000" has nine hexadecimal digits.
  for (const char* text : {"", "ABC", "12X", "12 ", "$", "0X", "- 1", "2147483648", "$100000000", "1.5"}) {
    EXPECT_THROW(StrToInt(text), std::runtime_error) << text;
  }
  // This block checks the exact message; the loop above is what fails if no exception is thrown at
  // all.
  try {
    StrToInt("ABC");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "'ABC' is not a valid integer value");
  }
}

// The cases show the third argument supplying the window when there is no id on the command line
// ("-root" alone gives 0, the root window). An explicit "-window-id" is read as hexadecimal or
// decimal, and nothing at all gives no request.
TEST(Dispatch, HostProtocolArguments) {
  const char* root[] = {"x", "-root"};
  const char* windowId[] = {"x", "-window-id", "0x1a00005"};
  const char* decimal[] = {"x", "-window-id", "4242"};
  const char* bare[] = {"x"};
  const char* windowsSwitch[] = {"x", "/s"};
  EXPECT_EQ(HostWindowRequest(2, root, nullptr), uint64_t(0));  // the root window
  EXPECT_EQ(HostWindowRequest(2, root, "0x2c00007"), uint64_t(0x2c00007));
  EXPECT_EQ(HostWindowRequest(2, root, "123"), uint64_t(123));
  EXPECT_EQ(HostWindowRequest(3, windowId, nullptr), uint64_t(0x1a00005));
  EXPECT_EQ(HostWindowRequest(3, decimal, nullptr), uint64_t(4242));
  EXPECT_EQ(HostWindowRequest(1, bare, "0x10"), uint64_t(16));
  EXPECT_FALSE(HostWindowRequest(1, bare, nullptr).has_value());
  // A Windows switch in the arguments wins over the third argument and gives no host request.
  EXPECT_FALSE(HostWindowRequest(2, windowsSwitch, "0x10").has_value());  // a Windows switch wins
  const char* bad[] = {"x", "-window-id", "zz"};
  // An unparsable id throws instead of giving no request.
  EXPECT_THROW(HostWindowRequest(3, bad, nullptr), std::runtime_error);
  EXPECT_THROW(HostWindowRequest(2, root, "0xq"), std::runtime_error);
}

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so pattern holds the folder's name afterwards. The slash
    // is added because the guard joins folder and name directly.
    char pattern[] = "/tmp/guardtestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = std::string(pattern) + "/";
  }
  void TearDown() override {
    // Both lock files are removed whether or not the test made them, so rmdir finds the folder
    // empty.
    std::remove((folder_ + kInstanceGuardName).c_str());
    std::remove((folder_ + kInstanceGuardName + ".unpack").c_str());
    rmdir(folder_.c_str());
  }
  std::string folder_;
};

// flock belongs to the open file, so two guards of one process behave like two
// processes.
TEST_F(GuardTest, ExclusiveKeepsEveryoneOut) {
  // Each object opens the file on its own, so each has its own open file description.
  InstanceGuard first, second, host;
  EXPECT_EQ(first.AcquireExclusive(folder_), InstanceGuard::Result::Acquired);
  EXPECT_EQ(second.AcquireExclusive(folder_), InstanceGuard::Result::AlreadyRunning);
  EXPECT_EQ(host.AcquireShared(folder_), InstanceGuard::Result::AlreadyRunning);
  // Closing first's descriptor frees the lock at once, with no wait.
  first.Release();
  EXPECT_EQ(second.AcquireExclusive(folder_), InstanceGuard::Result::Acquired);
}

TEST_F(GuardTest, HostProcessesShareAndTheLastOneIsSole) {
  InstanceGuard monitor1, monitor2, play;
  // Shared holds coexist with each other.
  EXPECT_EQ(monitor1.AcquireShared(folder_), InstanceGuard::Result::Acquired);
  EXPECT_EQ(monitor2.AcquireShared(folder_), InstanceGuard::Result::Acquired);
  EXPECT_EQ(play.AcquireExclusive(folder_), InstanceGuard::Result::AlreadyRunning);
  // After this failed attempt monitor1's hold may already be gone; Release closes its descriptor
  // either way.
  EXPECT_FALSE(monitor1.TryBecomeSole());  // monitor2 still plays
  monitor1.Release();
  // monitor2 is now the only holder, so the upgrade succeeds and its hold is exclusive.
  EXPECT_TRUE(monitor2.TryBecomeSole());
}

TEST_F(GuardTest, AMissingFolderLeavesTheRunUnguarded) {
  InstanceGuard guard;
  // O_CREAT cannot make a file in a folder that does not exist, so open fails and nothing is held.
  EXPECT_EQ(guard.AcquireExclusive(folder_ + "missing/"), InstanceGuard::Result::Unavailable);
  EXPECT_FALSE(guard.Held());
}

TEST_F(GuardTest, AGuardPlantedAsSymbolicLinkIsNotFollowed) {
  const std::string target = folder_ + "target";
  // The link points at a file that does not exist yet; O_NOFOLLOW makes open refuse the link
  // itself.
  ASSERT_EQ(symlink(target.c_str(), (folder_ + kInstanceGuardName).c_str()), 0);
  InstanceGuard guard;
  EXPECT_EQ(guard.AcquireExclusive(folder_), InstanceGuard::Result::Unavailable);
  struct stat st;
  // stat failing shows that O_CREAT did not create the target through the link.
  EXPECT_NE(stat(target.c_str(), &st), 0);  // nothing was created through the link
}

}  // namespace
}  // namespace lumora
