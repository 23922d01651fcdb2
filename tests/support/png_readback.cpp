// The chunk walk and the sample reader.
#include "tests/support/png_readback.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

// Walks the chunks after the 8-byte signature. Each chunk is a 4-byte big-endian length, a 4-byte
// name, the data and a 4-byte CRC, so even an empty chunk takes 12 bytes. The CRC is skipped, not
// checked.
std::vector<Png_file_chunk> png_file_chunks(const std::string& bytes) {
  static const std::string k_signature = "\x89PNG\r\n\x1a\n";
  // Input shorter than the signature compares as a shorter string, so it differs and throws.
  if (bytes.compare(0, k_signature.size(), k_signature) != 0)
    throw std::runtime_error("no PNG signature");
  std::vector<Png_file_chunk> chunks;
  size_t at = k_signature.size();
  while (at < bytes.size()) {
    // Fewer than 12 bytes left cannot hold a chunk's length, name and CRC.
    if (bytes.size() - at < 12) throw std::runtime_error("chunk cut short");
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
    // The length is big-endian: bytes 00 00 01 0D give 269.
    const uint64_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if (bytes.size() - at - 12 < length) throw std::runtime_error("chunk cut short");
    // The name starts 4 bytes in and the data 8 bytes in.
    chunks.push_back({bytes.substr(at + 4, 4), bytes.substr(at + 8, length)});
    // The walk steps past the length, name, data and CRC. It ends cleanly only when the last chunk
    // ends exactly at the end of the bytes.
    at += 12 + length;
  }
  return chunks;
}

std::string png_chunk_names(const std::vector<Png_file_chunk>& chunks) {
  std::string names;
  // A space goes only between names, so an empty list gives "".
  for (const Png_file_chunk& c : chunks) names += (names.empty() ? "" : " ") + c.name;
  return names;
}

std::string png_chunk_data(const std::vector<Png_file_chunk>& chunks, const std::string& name) {
  for (const Png_file_chunk& c : chunks)
    if (c.name == name) return c.data;
  // An absent chunk and a present chunk with empty data give the same result.
  return {};
}

namespace {

// Everything that may longjmp, with only plain locals.
bool read_all(png_structp png, png_infop info, std::FILE* file, Png_samples_read* out,
              std::vector<png_byte>* rows) {
  // A libpng error jumps back here and returns false, leaving out partly filled.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->colour_type = png_get_color_type(png, info);
  out->bit_depth = png_get_bit_depth(png, info);
  out->channels = png_get_channels(png, info);
  // Packing widens 1-, 2- and 4-bit samples to a byte each: a 4-bit row of 5 pixels becomes 5
  // bytes, not 3.
  if (out->bit_depth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  // This makes png_get_rowbytes count the row after packing.
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  rows->resize(row_bytes * out->height);
  for (uint32_t y = 0; y < out->height; ++y) png_read_row(png, &(*rows)[row_bytes * y], nullptr);
  // Any chunks left up to IEND are read and discarded.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

Png_samples_read read_png_samples(const std::string& path) {
  // The deleter closes the file on every exit, including throws.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // If either struct cannot be made, ok is false and read_all never runs.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  Png_samples_read out;
  std::vector<png_byte> rows;
  const bool ok = info && read_all(png, info, file.get(), &out, &rows);
  // The structs are freed on success and failure alike, before any throw.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) throw std::runtime_error("libpng cannot read " + path);
  // 16-bit samples are stored most significant byte first: 0x12 0x34 gives 0x1234. Other depths
  // copy one byte per sample.
  if (out.bit_depth == 16)
    for (size_t i = 0; i + 1 < rows.size(); i += 2)
      out.samples.push_back(uint16_t(rows[i] << 8 | rows[i + 1]));
  else
    out.samples.assign(rows.begin(), rows.end());
  return out;
}

namespace {

bool read_known(png_structp png, png_infop info, std::FILE* file, Png_known_chunks* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // png_read_info stops at the image data, so only chunks placed before it are seen.
  png_read_info(png, info);
  out->compression = png_get_compression_type(png, info);
  png_charp name = nullptr;
  int method = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &method, &profile, &length)) {
    out->profile_name = name;
    out->profile.assign(reinterpret_cast<const char*>(profile), length);
  }
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i)
    out->texts.emplace_back(
        texts[i].key, std::string(texts[i].text, texts[i].itxt_length ? texts[i].itxt_length
                                                                      : texts[i].text_length));
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  // Without pHYs, x, y and unit stay 0.
  out->density = png_get_pHYs(png, info, &x, &y, &unit) != 0;
  out->density_x = x, out->density_y = y, out->density_unit = unit;
  return true;
}

}  // namespace

Png_known_chunks read_png_known(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  Png_known_chunks out;
  const bool ok = info && read_known(png, info, file.get(), &out);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) throw std::runtime_error("libpng cannot read " + path);
  return out;
}
