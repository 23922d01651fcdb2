// libjpeg readers for tests, and the reference block transform.
#include "tests/support/jpeg_readback.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <stdexcept>

namespace {

// libjpeg's manager comes first, so the err pointer inside the callbacks casts back to the whole
// struct.
struct Errors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// A decompressor on the bytes whose errors jump back and whose messages go nowhere.
struct Reader {
  // The constructor wires the error handling before jpeg_create_decompress. The destructor runs
  // when a reader function throws after a jump, so the decompressor is destroyed on failure as
  // well as on success.
  jpeg_decompress_struct cinfo;
  Errors err;
  Reader() {
    cinfo.err = jpeg_std_error(&err.manager);
    // A captureless lambda converts to the plain function pointer libjpeg stores. error_exit must
    // not return, so it jumps to the active setjmp.
    err.manager.error_exit = [](j_common_ptr c) {
      std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1);
    };
    // Silencing output keeps warnings off stderr. libjpeg still counts them in num_warnings, which
    // jpeg_pixels and jpeg_coefficients check.
    err.manager.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&cinfo);
  }
  ~Reader() { jpeg_destroy_decompress(&cinfo); }
};

}  // namespace

Jpeg_facts jpeg_facts(const std::string& bytes) {
  Reader r;
  // A failure anywhere in reading the header jumps back here; the throw then unwinds r, which
  // destroys the decompressor.
  if (setjmp(r.err.jump)) throw std::runtime_error("libjpeg cannot read the header");
  jpeg_mem_src(&r.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  // Saving must be requested before jpeg_read_header, for each APP0..APP15 code and COM. A limit
  // of 0xffff keeps whole bodies, since a marker's length field cannot exceed it.
  for (int n = 0; n < 16; ++n) jpeg_save_markers(&r.cinfo, JPEG_APP0 + n, 0xffff);
  jpeg_save_markers(&r.cinfo, JPEG_COM, 0xffff);
  jpeg_read_header(&r.cinfo, TRUE);
  Jpeg_facts facts;
  facts.width = r.cinfo.image_width;
  facts.height = r.cinfo.image_height;
  facts.components = r.cinfo.num_components;
  for (int c = 0; c < r.cinfo.num_components; ++c) {
    facts.h_samp.push_back(r.cinfo.comp_info[c].h_samp_factor);
    facts.v_samp.push_back(r.cinfo.comp_info[c].v_samp_factor);
  }
  facts.progressive = r.cinfo.progressive_mode != 0;
  facts.adobe = r.cinfo.saw_Adobe_marker != 0;
  // marker_list holds the saved markers in file order, so facts.markers keeps that order.
  for (jpeg_saved_marker_ptr m = r.cinfo.marker_list; m; m = m->next)
    facts.markers.push_back(
        {int(m->marker), std::string(reinterpret_cast<const char*>(m->data), m->data_length)});
  return facts;
}

Jpeg_pixels jpeg_pixels(const std::string& bytes) {
  Reader r;
  Jpeg_pixels out;
  if (setjmp(r.err.jump)) throw std::runtime_error("libjpeg cannot decode the pixels");
  jpeg_mem_src(&r.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&r.cinfo, TRUE);
  // jpeg_start_decompress fixes the output size and colour conversion, so output_components is
  // read only after it.
  jpeg_start_decompress(&r.cinfo);
  out.width = r.cinfo.output_width;
  out.height = r.cinfo.output_height;
  out.channels = r.cinfo.output_components;
  out.data.resize(size_t(out.width) * out.height * out.channels);
  while (r.cinfo.output_scanline < r.cinfo.output_height) {
    // Rows land directly in out.data. For width 4 with 3 channels, row 2 begins at 2 * 4 * 3 = 24.
    JSAMPROW row = out.data.data() + size_t(r.cinfo.output_scanline) * out.width * out.channels;
    jpeg_read_scanlines(&r.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&r.cinfo);
  // A warning means libjpeg carried on over a damaged stream, so the test treats it as a failure
  // instead of accepting patched-up pixels.
  if (r.err.manager.num_warnings != 0) throw std::runtime_error("libjpeg warned about the pixels");
  return out;
}

Jpeg_coefficients jpeg_coefficients(const std::string& bytes) {
  Reader r;
  if (setjmp(r.err.jump)) throw std::runtime_error("libjpeg cannot read the coefficients");
  jpeg_mem_src(&r.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&r.cinfo, TRUE);
  // Every scan is read into one virtual block array per component, with no inverse DCT. A
  // progressive file's scans are all combined here before any block is accessed.
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&r.cinfo);
  Jpeg_coefficients out;
  for (int c = 0; c < r.cinfo.num_components; ++c) {
    const jpeg_component_info& info = r.cinfo.comp_info[c];
    Jpeg_coefficients::Component comp;
    comp.blocks_w = info.width_in_blocks;
    comp.blocks_h = info.height_in_blocks;
    for (uint32_t y = 0; y < comp.blocks_h; ++y) {
      // The blocks are fetched one block row at a time, read-only (FALSE). Each block's 64
      // coefficients are appended as stored, so block (x, y) starts at (y * blocks_w + x) * 64.
      JBLOCKARRAY row = (*r.cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&r.cinfo),
                                                           arrays[c], y, 1, FALSE);
      for (uint32_t x = 0; x < comp.blocks_w; ++x)
        comp.coef.insert(comp.coef.end(), row[0][x], row[0][x] + DCTSIZE2);
    }
    // The table is taken from the component's own info, the one its coefficients were quantised
    // with.
    const JQUANT_TBL* table = info.quant_table;
    if (!table) throw std::runtime_error("no quantisation table");
    comp.quant.assign(table->quantval, table->quantval + DCTSIZE2);
    out.components.push_back(std::move(comp));
  }
  // The warning count is taken before jpeg_finish_decompress, so the check covers warnings from
  // reading and those from finishing.
  const long warnings = r.err.manager.num_warnings;
  jpeg_finish_decompress(&r.cinfo);
  if (warnings != 0 || r.err.manager.num_warnings != 0)
    throw std::runtime_error("libjpeg warned about the coefficients");
  return out;
}

std::vector<std::vector<int32_t>> dequantised(const Jpeg_coefficients& file) {
  std::vector<std::vector<int32_t>> out;
  for (const auto& comp : file.components) {
    std::vector<int32_t> values(comp.coef.size());
    // i % 64 is the coefficient's position within its block. For example, index 130 is position 2
    // of block 2 and is multiplied by quant[2].
    for (size_t i = 0; i < values.size(); ++i) values[i] = comp.coef[i] * comp.quant[i % 64];
    out.push_back(std::move(values));
  }
  return out;
}

namespace {

// Each code as a transpose of the stored picture, then mirrors of the result.
struct Steps {
  // The transpose is applied first; flip_x and flip_y then mirror the transposed picture.
  bool swap, flip_x, flip_y;
};

Steps steps_of(uint32_t turn) {
  static constexpr Steps k_steps[8] = {
      {false, false, false}, {false, true, false}, {false, true, true}, {false, false, true},
      {true, false, false},  {true, true, false},  {true, true, true},  {true, false, true}};
  // Codes outside 1..8 fall back to 1, the picture as stored. The table is indexed by code - 1:
  // code 6 gives {true, true, false}, a transpose then a left-right mirror, which is a quarter
  // turn clockwise.
  return k_steps[(turn >= 1 && turn <= 8 ? turn : 1) - 1];
}

}  // namespace

// Each output pixel undoes the mirrors, then the transpose, to find its source. For code 6 and a 3
// x 2 stored picture, the output is 2 x 3. Output (0, 0) gives x1 = 1, y1 = 0, hence source (0,
// 1), the stored bottom-left pixel.
Jpeg_pixels turned_pixels(const Jpeg_pixels& stored, uint32_t turn) {
  const Steps s = steps_of(turn);
  // Copying stored gives out the right data size and channel count, since a transpose only swaps
  // width and height.
  Jpeg_pixels out = stored;
  out.width = s.swap ? stored.height : stored.width;
  out.height = s.swap ? stored.width : stored.height;
  const int n = stored.channels;
  for (uint32_t y = 0; y < out.height; ++y)
    for (uint32_t x = 0; x < out.width; ++x) {
      const uint32_t x1 = s.flip_x ? out.width - 1 - x : x, y1 = s.flip_y ? out.height - 1 - y : y;
      const uint32_t sx = s.swap ? y1 : x1, sy = s.swap ? x1 : y1;
      for (int c = 0; c < n; ++c)
        out.data[(size_t(y) * out.width + x) * n + c] =
            stored.data[(size_t(sy) * stored.width + sx) * n + c];
    }
  return out;
}

// Blocks move exactly as pixels do in turned_pixels, using block counts in place of pixel sizes.
// Inside each block, the frequencies are transposed and the odd ones are negated across a mirror.
std::vector<std::vector<int32_t>> turned_dct(const Jpeg_coefficients& source, uint32_t turn) {
  const Steps s = steps_of(turn);
  std::vector<std::vector<int32_t>> out;
  const std::vector<std::vector<int32_t>> values = dequantised(source);
  for (size_t c = 0; c < source.components.size(); ++c) {
    const auto& comp = source.components[c];
    const uint32_t ow = s.swap ? comp.blocks_h : comp.blocks_w;
    const uint32_t oh = s.swap ? comp.blocks_w : comp.blocks_h;
    std::vector<int32_t> turned(values[c].size());
    for (uint32_t by = 0; by < oh; ++by)
      for (uint32_t bx = 0; bx < ow; ++bx) {
        const uint32_t x1 = s.flip_x ? ow - 1 - bx : bx, y1 = s.flip_y ? oh - 1 - by : by;
        const uint32_t sx = s.swap ? y1 : x1, sy = s.swap ? x1 : y1;
        // Source blocks are found with the source's own row length, blocks_w, which can differ
        // from ow after a transpose.
        const int32_t* from = &values[c][(size_t(sy) * comp.blocks_w + sx) * 64];
        int32_t* to = &turned[(size_t(by) * ow + bx) * 64];
        for (int v = 0; v < 8; ++v)
          for (int u = 0; u < 8; ++u) {
            // An odd-frequency cosine is antisymmetric about the block centre, so a left-right
            // mirror negates odd u and an up-down mirror negates odd v. For example, flip_x with u
            // = 3 and v = 2 gives -1.
            const int sign = ((s.flip_x && u % 2) ? -1 : 1) * ((s.flip_y && v % 2) ? -1 : 1);
            // With a transpose, output frequency (u, v) takes the source's (v, u); the mirrors act
            // on the already transposed frequencies.
            to[v * 8 + u] = sign * from[s.swap ? u * 8 + v : v * 8 + u];
          }
      }
    out.push_back(std::move(turned));
  }
  return out;
}
