// JPEG decoding and encoding with libjpeg-turbo. libjpeg reports errors through
// a longjmp; every function that calls into it keeps only trivially destructible
// locals between the setjmp and the calls, and the libjpeg state is owned by a
// guard in the caller's frame, so nothing leaks and no destructor is skipped.
#include "platform/Jpeg.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace lumora {

namespace {

// Progressive pictures may carry any number of scans; a picture with this many is
// garbage meant to keep the decoder busy.
constexpr int kMaxScans = 1000;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings are not shown: nothing is logged

struct ScanLimit {
  jpeg_progress_mgr pub;
};

void OnProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
      auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
      std::snprintf(err->message, sizeof err->message, "too many scans");
      std::longjmp(err->jump, 1);
    }
  }
}

struct Decompressor {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  ScanLimit progress{};
  bool created = false;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Phase 1: header. Returns false with err.message set on failure.
bool ReadHeader(Decompressor& d, const uint8_t* data, size_t size) {
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = OnError;
  d.err.pub.emit_message = OnMessage;
  d.err.message[0] = 0;
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  d.progress.pub.progress_monitor = OnProgress;
  d.cinfo.progress = &d.progress.pub;
  jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

// Phase 2: pixels into out, which already has the picture's size.
bool ReadPixels(Decompressor& d, Bitmap32& out) {
  if (setjmp(d.err.jump)) return false;
  d.cinfo.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&d.cinfo);
  if (d.cinfo.output_width != JDIMENSION(out.Width()) || d.cinfo.output_height != JDIMENSION(out.Height())) {
    std::snprintf(d.err.message, sizeof d.err.message, "unexpected output size");
    return false;
  }
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out.Row(int32_t(d.cinfo.output_scanline)));
    jpeg_read_scanlines(&d.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

}  // namespace

void JpegSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
  Decompressor d;
  if (size == 0 || !ReadHeader(d, data, size))
    throw std::runtime_error(std::string("JPEG picture cannot be read: ") + d.err.message);
  width = int32_t(d.cinfo.image_width);
  height = int32_t(d.cinfo.image_height);
}

void DecodeJpeg(const uint8_t* data, size_t size, Bitmap32& out) {
  out = Bitmap32();
  if (size == 0) return;
  Decompressor d;
  if (!ReadHeader(d, data, size))
    throw std::runtime_error(std::string("JPEG picture cannot be read: ") + d.err.message);
  const int64_t w = d.cinfo.image_width, h = d.cinfo.image_height;
  // The header alone decides the allocation, so the size is checked first.
  if (!BitmapSizeAllowed(w, h))
    throw std::runtime_error("JPEG picture of " + std::to_string(w) + "x" + std::to_string(h) + " is too large");
  Bitmap32 pixels{int32_t(w), int32_t(h)};
  if (!ReadPixels(d, pixels)) throw std::runtime_error(std::string("JPEG picture cannot be decoded: ") + d.err.message);
  // The decoder fills the fourth byte; the project's pictures keep it zero.
  uint32_t* p = pixels.Data();
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) p[i] &= 0x00FFFFFFu;
  out = std::move(pixels);
}

namespace {

struct Compressor {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool created = false;
  ~Compressor() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
};

bool Compress(Compressor& c, const Bitmap32& bitmap, int quality) {
  c.cinfo.err = jpeg_std_error(&c.err.pub);
  c.err.pub.error_exit = OnError;
  c.err.pub.emit_message = OnMessage;
  if (setjmp(c.err.jump)) return false;
  jpeg_create_compress(&c.cinfo);
  c.created = true;
  jpeg_mem_dest(&c.cinfo, &c.buffer, &c.size);
  c.cinfo.image_width = JDIMENSION(bitmap.Width());
  c.cinfo.image_height = JDIMENSION(bitmap.Height());
  c.cinfo.input_components = 4;
  c.cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, quality, TRUE);
  jpeg_start_compress(&c.cinfo, TRUE);
  while (c.cinfo.next_scanline < c.cinfo.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(bitmap.Row(int32_t(c.cinfo.next_scanline))));
    jpeg_write_scanlines(&c.cinfo, &row, 1);
  }
  jpeg_finish_compress(&c.cinfo);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Bitmap32& bitmap, int quality) {
  if (bitmap.Empty()) throw std::runtime_error("cannot encode an empty picture as JPEG");
  Compressor c;
  if (!Compress(c, bitmap, quality)) throw std::runtime_error(std::string("JPEG encoding failed: ") + c.err.message);
  return std::vector<uint8_t>(c.buffer, c.buffer + c.size);
}

}  // namespace lumora
