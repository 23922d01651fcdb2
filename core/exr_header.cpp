// check_exr_header on OpenEXR's core library (the C interface built for untrusted files).
#include "core/exr_header.h"

#include <OpenEXR/openexr.h>
#include <sys/stat.h>

#include "core/regular_file.h"

namespace {

// The least a file holds per block of pixel data (chunk): its entry in the offset table
// (8 bytes) and the block's own header (at least the line number and the data size, 4
// bytes each; a tile's coordinates take more).
constexpr int64_t k_min_chunk_bytes = 16;

void ignore_error(exr_const_context_t, exr_result_t, const char*) {}

struct Context {
  exr_context_t ctx = nullptr;
  ~Context() { exr_finish(&ctx); }
};

}  // namespace

Exr_header_check check_exr_header(const std::string& path, Exr_window& window, uint64_t max_pixels,
                                  int32_t* parts) {
  struct stat st;
  if (!is_regular_file(path) || stat(path.c_str(), &st) != 0) return Exr_header_check::damaged;
  exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
  init.error_handler_fn = ignore_error;
  init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE;
  Context c;
  exr_storage_t storage = EXR_STORAGE_LAST_TYPE;
  exr_attr_box2i_t box{};
  int32_t chunks = 0;
  if (exr_start_read(&c.ctx, path.c_str(), &init) != EXR_ERR_SUCCESS ||
      exr_get_storage(c.ctx, 0, &storage) != EXR_ERR_SUCCESS ||
      exr_get_data_window(c.ctx, 0, &box) != EXR_ERR_SUCCESS ||
      exr_get_chunk_count(c.ctx, 0, &chunks) != EXR_ERR_SUCCESS)
    return Exr_header_check::damaged;
  const bool deep = storage == EXR_STORAGE_DEEP_SCANLINE || storage == EXR_STORAGE_DEEP_TILED;
  if (!deep && storage != EXR_STORAGE_SCANLINE && storage != EXR_STORAGE_TILED)
    return Exr_header_check::damaged;
  if (parts && exr_get_count(c.ctx, parts) != EXR_ERR_SUCCESS) return Exr_header_check::damaged;
  // Writers state the count (multi-part and deep files must): a window damaged since then
  // no longer gives it.
  int32_t stated = 0;
  const exr_result_t stated_result = exr_attr_get_int(c.ctx, 0, "chunkCount", &stated);
  if (stated_result != EXR_ERR_NO_ATTR_BY_NAME &&
      (stated_result != EXR_ERR_SUCCESS || stated != chunks))
    return Exr_header_check::damaged;
  const bool chunks_fit = chunks >= 1 && int64_t(chunks) <= int64_t(st.st_size) / k_min_chunk_bytes;
  // Never read, so its size does not matter.
  if (deep) return chunks_fit ? Exr_header_check::deep : Exr_header_check::damaged;
  window.min_x = box.min.x;
  window.min_y = box.min.y;
  window.max_x = box.max.x;
  window.max_y = box.max.y;
  // Each side is below 2^32: the quotient keeps the product from overflowing.
  const int64_t w = window.width(), h = window.height();
  if (w < 1 || h < 1 || uint64_t(h) > max_pixels / uint64_t(w)) return Exr_header_check::too_large;
  return chunks_fit ? Exr_header_check::sound : Exr_header_check::damaged;
}

std::string exr_header_refusal(Exr_header_check check, const std::string& path) {
  switch (check) {
    case Exr_header_check::too_large:
      return "Image too large in file: " + path;
    case Exr_header_check::deep:
      return path + " holds deep data, which this program does not read.";
    default:
      return "Cannot read openexr header from file: " + path;
  }
}
