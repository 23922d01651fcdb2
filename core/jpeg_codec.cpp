// encode_jpeg, decode_jpeg_rgb and inspect_jpeg_header on libjpeg, with the silent errors.
//
// libjpeg reports errors by longjmp: between each setjmp and a jump only plain data lives
// in the frame, what the error path frees is held outside it, and the callers' code (rows,
// use) runs with nothing of its own left for a jump to skip.
#include "core/jpeg_codec.h"

#include <exception>
#include <new>
// After jpeglib.h (through core/jpeg_codec.h), which it needs.
#include <jerror.h>

namespace {

void silent_output(j_common_ptr) {}

// libjpeg's output into a malloc'ed buffer that doubles as it fills. The buffer stays the
// caller's to free, after an error too: libjpeg's own memory destination loses a buffer it
// has grown then.
struct Memory_sink {
  jpeg_destination_mgr manager;  // first: libjpeg hands back the manager
  unsigned char* data = nullptr;
  size_t capacity = 0;
};

Memory_sink& sink_of(j_compress_ptr cinfo) { return *reinterpret_cast<Memory_sink*>(cinfo->dest); }

void sink_start(j_compress_ptr cinfo) {
  Memory_sink& sink = sink_of(cinfo);
  sink.manager.next_output_byte = sink.data;
  sink.manager.free_in_buffer = sink.capacity;
}

// libjpeg asks for room only once the whole buffer is full.
boolean sink_grow(j_compress_ptr cinfo) {
  Memory_sink& sink = sink_of(cinfo);
  const size_t grown = sink.capacity * 2;
  auto* more = static_cast<unsigned char*>(std::realloc(sink.data, grown));
  if (!more) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  sink.data = more;
  sink.manager.next_output_byte = more + sink.capacity;
  sink.manager.free_in_buffer = grown - sink.capacity;
  sink.capacity = grown;
  return TRUE;
}

void sink_end(j_compress_ptr) {}

// Into file when set, else into sink.
bool encode(std::FILE* file, Memory_sink* sink, uint32_t width, uint32_t height,
            const Jpeg_encoding& coding, const Jpeg_rows& rows) {
  jpeg_compress_struct cinfo;
  Jpeg_silent_error err;
  cinfo.err = jpeg_silent_errors(err);
  jpeg_create_compress(&cinfo);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  if (file) {
    jpeg_stdio_dest(&cinfo, file);
  } else {
    sink->manager.init_destination = sink_start;
    sink->manager.empty_output_buffer = sink_grow;
    sink->manager.term_destination = sink_end;
    cinfo.dest = &sink->manager;
  }
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = coding.grey ? 1 : 3;
  cinfo.in_color_space = coding.grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, coding.quality, TRUE);
  if (!coding.grey && coding.sampling.size() == 3)
    for (int c = 0; c < 3; ++c) {
      cinfo.comp_info[c].h_samp_factor = coding.sampling[c].h;
      cinfo.comp_info[c].v_samp_factor = coding.sampling[c].v;
    }
  if (coding.progressive) jpeg_simple_progression(&cinfo);
  if (coding.markers) cinfo.write_JFIF_header = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  if (coding.markers)
    for (const Jpeg_marker& m : *coding.markers)
      jpeg_write_marker(&cinfo, m.code, m.data.data(), unsigned(m.data.size()));
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg only reads the rows it is given.
    JSAMPROW row = const_cast<JSAMPROW>(rows(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

void set_source(jpeg_decompress_struct& cinfo, const Jpeg_source& source) {
  if (source.file)
    jpeg_stdio_src(&cinfo, source.file);
  else
    jpeg_mem_src(&cinfo, source.bytes, static_cast<unsigned long>(source.size));
}

// Decodes into *out, a malloc'ed buffer (null after a failure).
bool decode(const Jpeg_source& source, uint8_t* volatile* out, uint32_t& width, uint32_t& height,
            uint64_t max_pixels) {
  jpeg_decompress_struct cinfo;
  Jpeg_silent_error err;
  cinfo.err = jpeg_silent_errors(err);
  jpeg_create_decompress(&cinfo);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(*out);
    *out = nullptr;
    return false;
  }
  set_source(cinfo, source);
  jpeg_read_header(&cinfo, TRUE);
  const uint64_t w = cinfo.image_width, h = cinfo.image_height;
  if (w == 0 || h == 0 || w > max_pixels || h > max_pixels / w) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;  // grey is expanded; CMYK and YCCK refuse
  jpeg_start_decompress(&cinfo);
  // Rows are taken as three bytes a pixel: anything else would overrun them.
  if (cinfo.output_components != 3 || cinfo.output_width != w || cinfo.output_height != h) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const size_t row_bytes = size_t(w) * 3;
  *out = static_cast<uint8_t*>(std::malloc(row_bytes * h));
  if (!*out) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = *out + size_t(cinfo.output_scanline) * row_bytes;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  // Any warning (data cut short, corrupt data) means libjpeg filled what it could not
  // decode with grey.
  const bool damaged = err.manager.num_warnings > 0;
  jpeg_destroy_decompress(&cinfo);
  if (damaged) {
    std::free(*out);
    *out = nullptr;
    return false;
  }
  width = uint32_t(w);
  height = uint32_t(h);
  return true;
}

}  // namespace

jpeg_error_mgr* jpeg_silent_errors(Jpeg_silent_error& err) {
  jpeg_error_mgr* manager = jpeg_std_error(&err.manager);
  manager->error_exit = jpeg_error_exit;
  manager->output_message = silent_output;
  return manager;
}

void jpeg_error_exit(j_common_ptr cinfo) {
  // The manager is the first member of its Jpeg_silent_error.
  std::longjmp(reinterpret_cast<Jpeg_silent_error*>(cinfo->err)->jump, 1);
}

bool encode_jpeg(std::FILE* file, uint32_t width, uint32_t height, const Jpeg_encoding& coding,
                 const Jpeg_rows& rows) {
  return file && encode(file, nullptr, width, height, coding, rows);
}

std::vector<uint8_t> encode_jpeg_memory(uint32_t width, uint32_t height,
                                        const Jpeg_encoding& coding, const Jpeg_rows& rows) {
  // Enough for a thumbnail; a larger picture doubles it a few times.
  constexpr size_t k_first_capacity = 64 * 1024;
  Memory_sink sink;
  sink.data = static_cast<unsigned char*>(std::malloc(k_first_capacity));
  if (!sink.data) throw std::bad_alloc();
  sink.capacity = k_first_capacity;
  const bool encoded = encode(nullptr, &sink, width, height, coding, rows);
  const Rgb_bytes owned(sink.data);  // the buffer the sink holds now, grown or not
  if (!encoded) return {};
  return std::vector<uint8_t>(sink.data, sink.data + (sink.capacity - sink.manager.free_in_buffer));
}

Rgb_bytes decode_jpeg_rgb(const Jpeg_source& source, uint32_t& width, uint32_t& height,
                          uint64_t max_pixels) {
  if (!source.file && (!source.bytes || source.size == 0)) return nullptr;
  uint8_t* volatile pixels = nullptr;
  uint32_t w = 0, h = 0;
  if (!decode(source, &pixels, w, h, max_pixels)) return nullptr;
  width = w;
  height = h;
  return Rgb_bytes(pixels);
}

bool inspect_jpeg_header(const Jpeg_source& source, void (*keep)(jpeg_decompress_struct&),
                         const std::function<void(const jpeg_decompress_struct&)>& use) {
  jpeg_decompress_struct cinfo;
  Jpeg_silent_error err;
  cinfo.err = jpeg_silent_errors(err);
  jpeg_create_decompress(&cinfo);
  std::exception_ptr thrown;  // alive across the jump point: nothing for a jump to skip
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  set_source(cinfo, source);
  if (keep) keep(cinfo);
  jpeg_read_header(&cinfo, TRUE);
  // The output size without scaling, as start_decompress would give it, but without
  // decoding a progressive file's whole scan data.
  jpeg_calc_output_dimensions(&cinfo);
  try {
    use(cinfo);
  } catch (...) {
    thrown = std::current_exception();
  }
  jpeg_destroy_decompress(&cinfo);
  if (thrown) std::rethrow_exception(thrown);
  return true;
}
