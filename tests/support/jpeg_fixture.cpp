// libjpeg fixture writer.
#include "tests/support/jpeg_fixture.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {
// libjpeg's error manager with a jump target after it; base comes first, so the err pointer
// libjpeg passes back can be cast to the whole struct in on_error.
struct Error_manager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};
// Replaces libjpeg's error_exit, which must not return. The jump lands on the writer's setjmp,
// which destroys the compressor and turns the failure into an exception.
void on_error(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Error_manager*>(info->err)->jump, 1);
}
}  // namespace

void write_jpeg(const std::string& path, uint32_t width, uint32_t height, int components,
                const uint8_t* data, int quality, const std::string& app1, Jpeg_coding coding) {
  // The unique_ptr closes the file on every way out, including the throw after a jump, because
  // that throw unwinds normally from this frame.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot create " + path);
  jpeg_compress_struct cinfo;
  Error_manager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = on_error;
  // setjmp returns 0 here and 1 when on_error jumps back. Any libjpeg call below may jump, so this
  // must come before all of them.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    throw std::runtime_error("libjpeg failed writing " + path);
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file.get());
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  // One component means grey and four mean CMYK; any other count is taken as RGB.
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  // jpeg_set_defaults depends on in_color_space, so it must follow it. It also resets quality and
  // scan settings, so those are set after it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // A scan script needs at most one scan per component plus the shared DC scan of spectral
  // selection. libjpeg reads the array while compressing, and it lives until this function
  // returns.
  jpeg_scan_info scans[MAX_COMPONENTS + 1];
  switch (coding) {
    case Jpeg_coding::baseline:
      break;
    case Jpeg_coding::progressive:
      jpeg_simple_progression(&cinfo);
      break;
    case Jpeg_coding::scan_per_component:
      // Each scan holds one component over the full band: Ss stays 0 from the zeroing, Se is 63,
      // and Ah/Al are 0. Every scan therefore covers 0..63, which libjpeg codes as sequential
      // rather than progressive.
      for (int c = 0; c < cinfo.num_components; ++c) {
        scans[c] = jpeg_scan_info{};
        scans[c].comps_in_scan = 1;
        scans[c].component_index[0] = c;
        scans[c].Se = DCTSIZE2 - 1;
      }
      cinfo.scan_info = scans;
      cinfo.num_scans = cinfo.num_components;
      break;
    case Jpeg_coding::arithmetic:
      cinfo.arith_code = TRUE;
      break;
    case Jpeg_coding::spectral_selection:
      // Scan 0 holds every component's DC term interleaved (Ss = Se = 0). Scan c + 1 holds
      // component c's AC band 1..63 alone. Those partial bands make libjpeg code the file as
      // progressive. For RGB this gives 4 scans.
      scans[0] = jpeg_scan_info{};
      scans[0].comps_in_scan = cinfo.num_components;
      for (int c = 0; c < cinfo.num_components; ++c) {
        scans[0].component_index[c] = c;
        scans[c + 1] = jpeg_scan_info{};
        scans[c + 1].comps_in_scan = 1;
        scans[c + 1].component_index[0] = c;
        scans[c + 1].Ss = 1;
        scans[c + 1].Se = DCTSIZE2 - 1;
      }
      cinfo.scan_info = scans;
      cinfo.num_scans = cinfo.num_components + 1;
      break;
  }
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_start_compress has already written SOI and the JFIF or Adobe marker, so APP1 follows
  // them. libjpeg takes extra markers only before the first scanline is written.
  if (!app1.empty())
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.data()),
                      unsigned(app1.size()));
  // next_scanline counts the rows libjpeg has taken. For width 10 with 3 components, row 5 starts
  // at byte 5 * 10 * 3 = 150.
  while (cinfo.next_scanline < height) {
    // JSAMPROW is a non-const pointer, so the const is cast away for the call.
    JSAMPROW row = const_cast<JSAMPROW>(data + size_t(cinfo.next_scanline) * width * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
}

std::string jpeg_bytes(const Jpeg_layout& layout, const uint8_t* data) {
  jpeg_compress_struct cinfo;
  Error_manager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = on_error;
  // jpeg_mem_dest allocates the output buffer and fills out and size; the buffer is copied and
  // then freed below.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_create_compress(&cinfo);
  // The jump target is set once the compressor exists, so the destroy in the jump path acts on a
  // created object.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    throw std::runtime_error("libjpeg failed writing a fixture");
  }
  jpeg_mem_dest(&cinfo, &out, &size);
  const int n = layout.components;
  cinfo.image_width = layout.width;
  cinfo.image_height = layout.height;
  cinfo.input_components = n;
  cinfo.in_color_space = n == 1 ? JCS_GRAYSCALE : n == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, layout.quality, TRUE);
  // Only colour files take the layout's sampling, on the first (Y) component. For example, 2 x 2
  // with the chroma left at the defaults' 1 x 1 gives 4:2:0. Grey and CMYK keep the defaults.
  if (n == 3) {
    cinfo.comp_info[0].h_samp_factor = layout.h_samp;
    cinfo.comp_info[0].v_samp_factor = layout.v_samp;
  }
  if (layout.progressive) jpeg_simple_progression(&cinfo);
  // These fields reach the file only through the JFIF marker libjpeg writes.
  cinfo.density_unit = layout.density_unit;
  cinfo.X_density = layout.x_density;
  cinfo.Y_density = layout.y_density;
  jpeg_start_compress(&cinfo, TRUE);
  // The markers go out in list order, after the markers jpeg_start_compress wrote.
  for (const auto& [code, body] : layout.markers)
    jpeg_write_marker(&cinfo, code, reinterpret_cast<const JOCTET*>(body.data()),
                      unsigned(body.size()));
  while (cinfo.next_scanline < layout.height) {
    JSAMPROW row = const_cast<JSAMPROW>(data + size_t(cinfo.next_scanline) * layout.width * n);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The bytes are copied into the string before the libjpeg-allocated buffer is freed.
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}
