// The appended container: finding the marker and extracting entries.
#include <gtest/gtest.h>

#include "package/uProjectExtractor.h"
#include "tests/package/TestFiles.h"

namespace lumora {
namespace {

using test::Bytes;
using test::ScratchDir;

// Sentinel that no case expects as a real result, so the cases can tell that FindContainer left
// its outputs unwritten when it reports no container.
constexpr int32_t kUntouched = -77;

struct FindCase {
  const char* name;
  std::string bytes;
  bool found;
  int32_t offset;
  int32_t count;
};

// The expected offset is the position just after the 13-byte marker, where the count begins: 6
// carrier bytes plus 13 give 19, and 993 zeros plus 13 give 1006.
TEST(FindContainer, Cases) {
  const std::string m = test::StoredMarker();
  // A single byte equal to the marker's first byte, used to build a near-match right before a real
  // marker.
  const std::string first(1, m[0]);
  const FindCase cases[] = {
      {"marker at the start", Bytes().Raw(m).Int(3).Str(), true, 13, 3},
      {"after carrier bytes", Bytes().Raw("ENGINE").Raw(m).Int(7).Str(), true, 19, 7},
      // The marker's last byte ends at 1001 + 5 = byte 1006: the first 1001-byte
      // block of the original reader holds only its first eight bytes.
      {"across a 1001-byte block edge", Bytes().Zeros(993).Raw(m).Int(2).Str(), true, 1006, 2},
      {"across a 64 KiB block edge", Bytes().Zeros(65536 - 6).Raw(m).Int(4).Str(), true, 65536 + 7, 4},
      {"unshifted text is not a marker", Bytes().Raw("{QVRESROURCE}").Int(1).Str(), false, kUntouched, kUntouched},
      // The doubled first byte is consumed by the mismatch and not tried again.
      {"preceded by its own first byte", Bytes().Raw(first).Raw(m).Int(1).Str(), false, kUntouched, kUntouched},
      {"a later occurrence is used", Bytes().Raw(first).Raw(m).Int(1).Raw(m).Int(9).Str(), true, 14 + 4 + 13, 9},
      {"partial marker then another", Bytes().Raw(m.substr(0, 5)).Raw("x").Raw(m).Int(6).Str(), true, 19, 6},
      {"count cut off reads as zero", Bytes().Raw(m).Raw("\x05\x00").Str(), true, 13, 0},
      {"negative count", Bytes().Raw(m).Int(-1).Str(), true, 13, -1},
      {"empty file", "", false, kUntouched, kUntouched},
      {"marker cut short", m.substr(0, 12), false, kUntouched, kUntouched},
  };
  // One folder serves every case because each case rewrites the same file with truncation.
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "carrier";
    test::WriteFile(path, c.bytes);
    // Reset before every case so a value left by an earlier case cannot pass for this one.
    int32_t offset = kUntouched, count = kUntouched;
    EXPECT_EQ(FindContainer(path, offset, count), c.found);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(count, c.count);
  }
}

// Only the offset is checked; a file that cannot be opened must leave it untouched, like an empty
// file does.
TEST(FindContainer, MissingFileHasNoContainer) {
  ScratchDir dir;
  int32_t offset = kUntouched, count = kUntouched;
  EXPECT_FALSE(FindContainer(dir / "absent", offset, count));
  EXPECT_EQ(offset, kUntouched);
}

// Writes ENGINE + marker + count + entries, and names out0..outN-1 in dir.
std::string Package(const ScratchDir& dir, int32_t count, const std::vector<std::string>& entries) {
  // The unshifted marker text comes first as a decoy, so a reader that matched plain text would
  // report the wrong offset.
  Bytes b;
  b.Raw("ENGINE{QVRESROURCE}").Raw(test::StoredMarker()).Int(count);
  // Each entry is stored as a 32-bit little-endian length followed by its bytes.
  for (const auto& e : entries) b.Text(e);
  const std::string path = dir / "package";
  test::WriteFile(path, b.Str());
  return path;
}

// Output paths out0..out(n-1), one per entry, all inside the scratch folder.
std::vector<std::string> Names(const ScratchDir& dir, int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(dir / ("out" + std::to_string(i)));
  return names;
}

TEST(ExtractEntries, WritesEachNamedEntry) {
  ScratchDir dir;
  const std::string big1001(1001, 'a'), big2002(2002, 'b');
  // Entry sizes of 0, 1001 and 2002 bytes: an empty entry and entries that fill exactly one and
  // two 1001-byte blocks.
  const std::string path = Package(dir, 4, {"", big1001, big2002, "tail"});
  const auto names = Names(dir, 4);
  ExtractEntries(path, names);
  EXPECT_EQ(test::ReadFile(names[0]), "");
  // ReadFile also returns "" for a missing file, so only this check shows that an empty entry
  // still creates its file.
  ASSERT_TRUE(test::Exists(names[0]));
  EXPECT_EQ(test::ReadFile(names[1]), big1001);
  EXPECT_EQ(test::ReadFile(names[2]), big2002);
  EXPECT_EQ(test::ReadFile(names[3]), "tail");
}

TEST(ExtractEntries, CountLimitsTheNames) {
  ScratchDir dir;
  // Three names, count 2: the third gets no file.
  const std::string path = Package(dir, 2, {"one", "two", "three"});
  auto names = Names(dir, 3);
  // Extraction stops at whichever is smaller, the stored count or the number of names.
  ExtractEntries(path, names);
  EXPECT_EQ(test::ReadFile(names[1]), "two");
  EXPECT_FALSE(test::Exists(names[2]));
  // Two names, count 5: two files.
  const std::string path5 = Package(dir, 5, {"a", "b", "c", "d", "e"});
  const auto two = Names(dir, 2);
  ExtractEntries(path5, two);
  EXPECT_EQ(test::ReadFile(two[0]), "a");
  EXPECT_EQ(test::ReadFile(two[1]), "b");
}

TEST(ExtractEntries, NothingForNoMarkerOrNoCount) {
  ScratchDir dir;
  const auto names = Names(dir, 1);
  // Only the unshifted text is present, so there is no marker and nothing is extracted even though
  // a count and an entry follow.
  test::WriteFile(dir / "plain", "{QVRESROURCE}\x01\x00\x00\x00\x01\x00\x00\x00x");
  ExtractEntries(dir / "plain", names);
  EXPECT_FALSE(test::Exists(names[0]));
  ExtractEntries(Package(dir, 0, {"x"}), names);
  EXPECT_FALSE(test::Exists(names[0]));
  // A negative count writes nothing, the same as a count of zero.
  ExtractEntries(Package(dir, -3, {"x"}), names);
  EXPECT_FALSE(test::Exists(names[0]));
}

TEST(ExtractEntries, CutShortContainer) {
  ScratchDir dir;
  // Entry 1 claims 100 bytes but only 3 follow; entry 2 is still created, empty.
  const std::string path = dir / "cut";
  // The stored layout is marker, count 3, entry "head", then a length of 100 followed by only 3
  // bytes.
  test::WriteFile(path, Bytes().Raw(test::StoredMarker()).Int(3).Text("head").Int(100).Raw("abc").Str());
  const auto names = Names(dir, 3);
  ExtractEntries(path, names);
  EXPECT_EQ(test::ReadFile(names[0]), "head");
  EXPECT_EQ(test::ReadFile(names[1]), "abc");
  ASSERT_TRUE(test::Exists(names[2]));
  // Checked after Exists so that an empty file is not confused with a missing one.
  EXPECT_EQ(test::ReadFile(names[2]), "");
}

TEST(ExtractEntries, NegativeSizeIsAnEmptyEntry) {
  ScratchDir dir;
  const std::string path = dir / "neg";
  test::WriteFile(path, Bytes().Raw(test::StoredMarker()).Int(3)
                            .Int(-5)        // entry 0: invalid size, empty
                            .Text("next")   // entry 1 follows right after the size
                            .Text("last")
                            .Str());
  const auto names = Names(dir, 3);
  ExtractEntries(path, names);
  EXPECT_EQ(test::ReadFile(names[0]), "");
  // "next" is read correctly, so no bytes are skipped for the invalid size; reading continues
  // right after its four bytes.
  EXPECT_EQ(test::ReadFile(names[1]), "next");
  EXPECT_EQ(test::ReadFile(names[2]), "last");
}

TEST(ExtractEntries, AnOutputThatCannotBeCreatedIsPassedOver) {
  ScratchDir dir;
  const std::string path = Package(dir, 3, {"zero", "one", "two"});
  auto names = Names(dir, 3);
  names[1] = dir / "no-such-folder/out1";
  ExtractEntries(path, names);
  EXPECT_EQ(test::ReadFile(names[0]), "zero");
  // Entry 2 is still correct, so the reader moves past entry 1's bytes even though its file could
  // not be opened.
  EXPECT_EQ(test::ReadFile(names[2]), "two");
}

TEST(ExtractEntries, EmptyNameSkipsTheEntry) {
  ScratchDir dir;
  const std::string path = Package(dir, 2, {"zero", "one"});
  ExtractEntries(path, {"", dir / "one"});
  // Entry 1 arrives intact, so the skipped entry's bytes are still stepped over.
  EXPECT_EQ(test::ReadFile(dir / "one"), "one");
}

TEST(ExtractEntries, DoesNotFollowASymbolicLink) {
  ScratchDir dir;
  test::WriteFile(dir / "victim", "keep");
  std::filesystem::create_symlink(dir / "victim", dir / "link");
  ExtractEntries(Package(dir, 1, {"evil"}), {dir / "link"});
  // The symbolic link's target must keep its old content after extraction.
  EXPECT_EQ(test::ReadFile(dir / "victim"), "keep");
}

}  // namespace
}  // namespace lumora
