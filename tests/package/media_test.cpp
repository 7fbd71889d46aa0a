// JPEG decoding and encoding, Windows-1252 text and the path helpers.
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Jpeg.h"
#include "platform/Text.h"

namespace lumora {
namespace {

// 16 x 16 blocks are used because each colour half must fill whole chroma blocks; only the two
// columns at the border get mixed.
TEST(Jpeg, RoundTripKeepsSizeAndColourWithAZeroFourthByte) {
  // Two colours in whole 16 x 16 blocks; the decoder's smooth chroma upsampling
  // mixes only the two columns at their border. The odd height checks the last,
  // partial row of blocks.
  Bitmap32 b(32, 9);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 32; ++x) b.At(x, y) = 0xFF000000u | (x < 16 ? 0x00C02010u : 0x001040E0u);
  // Quality 95 keeps the error small enough for the tolerance of 8 per channel that is checked
  // below.
  const auto jpeg = EncodeJpeg(b, 95);
  int32_t w = 0, h = 0;
  // The size is read from the headers alone, without decoding the picture.
  JpegSize(jpeg.data(), jpeg.size(), w, h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 9);
  Bitmap32 out;
  DecodeJpeg(jpeg.data(), jpeg.size(), out);
  ASSERT_EQ(out.Width(), 32);
  ASSERT_EQ(out.Height(), 9);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      // Columns 15 and 16 sit on the colour border and are blended by chroma upsampling, so they
      // are not compared.
      if (x == 15 || x == 16) continue;
      const uint32_t p = out.At(x, y), want = b.At(x, y);
      // The input has 0xFF in its top byte, but the decoder writes 0 there.
      EXPECT_EQ(p >> 24, 0u);
      for (int shift : {0, 8, 16}) EXPECT_NEAR(int((p >> shift) & 0xFF), int((want >> shift) & 0xFF), 8);
    }
}

TEST(Jpeg, BadDataFailsCleanly) {
  const std::string cases[] = {
      std::string("\xFF\xD8", 2),
      std::string("\xFF\xD8\xFF\xE0garbage"),
      "not a jpeg at all",
  };
  for (const auto& c : cases) {
    // Starts non-empty so the check below proves the decoder clears its output before throwing.
    Bitmap32 out(3, 3);
    EXPECT_THROW(DecodeJpeg(reinterpret_cast<const uint8_t*>(c.data()), c.size(), out), std::runtime_error);
    EXPECT_TRUE(out.Empty());
  }
  Bitmap32 empty(2, 2);
  // No data is not an error: nothing is thrown and the result is emptied.
  DecodeJpeg(nullptr, 0, empty);
  EXPECT_TRUE(empty.Empty());
}

TEST(Jpeg, AbsurdSizeIsRefusedBeforeDecoding) {
  // A valid picture whose frame header is patched to claim 20000 x 20000.
  Bitmap32 b(8, 8);
  auto jpeg = EncodeJpeg(b, 50);
  bool patched = false;
  // The bound i + 8 < size keeps every patched index inside the buffer.
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length(2) precision(1) height(2) width(2)
      // Height and width are big-endian 16-bit values, and 0x4E20 is 20000, giving 20000 x 20000.
      jpeg[i + 5] = 0x4E, jpeg[i + 6] = 0x20, jpeg[i + 7] = 0x4E, jpeg[i + 8] = 0x20;
      patched = true;
      break;
    }
  ASSERT_TRUE(patched);
  Bitmap32 out;
  try {
    DecodeJpeg(jpeg.data(), jpeg.size(), out);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    // The message must name the claimed size, which shows the check runs on the header before any
    // pixels are decoded.
    EXPECT_NE(std::string(e.what()).find("20000x20000 is too large"), std::string::npos) << e.what();
  }
}

TEST(Text, Windows1252ToUtf8) {
  EXPECT_EQ(Cp1252ToUtf8("abc"), "abc");
  EXPECT_EQ(Cp1252ToUtf8("\x80\xE9\x9F\xFF"), "\xE2\x82\xAC\xC3\xA9\xC5\xB8\xC3\xBF");
  EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xC2\x81");
  bool lossless = false;
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xC3\xA9", &lossless), "\x80\xE9");
  EXPECT_TRUE(lossless);
  // A character that has no Windows-1252 byte becomes "?" and clears the lossless flag.
  EXPECT_EQ(Utf8ToCp1252("\xE6\x97\xA5", &lossless), "?");
  EXPECT_FALSE(lossless);
}

TEST(Files, PathParts) {
  EXPECT_EQ(FileNamePart("C:\\Sounds\\Birds.wav"), "Birds.wav");
  EXPECT_EQ(FileNamePart("/a/b/Lake.scr"), "Lake.scr");
  // A drive prefix without a separator is dropped like a folder.
  EXPECT_EQ(FileNamePart("D:x.wav"), "x.wav");
  EXPECT_EQ(FileExtension("Theme.MP3"), ".MP3");
  // A dot inside a folder name does not count as an extension.
  EXPECT_EQ(FileExtension("C:\\dir.x\\noext"), "");
  EXPECT_EQ(FileExtension("a.tar.gz"), ".gz");
  EXPECT_EQ(FileExtension(""), "");
  EXPECT_EQ(FolderPart("/a/b/c.ini"), "/a/b/");
  EXPECT_EQ(FolderPart("c.ini"), "");
  // Names that are empty, are dot-only, hold either separator or are absolute are refused, so an
  // entry name cannot leave its folder.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/abs"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  for (const char* good : {"QVHeader.dat", "..x", "a b.wav"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
}

}  // namespace
}  // namespace lumora
