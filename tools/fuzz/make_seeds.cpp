// Writes the fuzzers' seed corpora into <folder>/<target>/: small valid files of every
// kind the readers take, made by the program's own writers and the test fixture writers.
#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/hdr_image.h"
#include "core/image_save.h"
#include "tests/support/exif_block_fixture.h"
#include "tests/support/exr_fixture.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/png_carrying.h"
#include "tests/support/png_fixture.h"
#include "tests/support/rgbe_bytes.h"
#include "tests/support/tiff_fixture.h"

namespace {

// Every seed's default size. 16 by 8 gives 128 pixels, so bytes_rgb(c) holds 128 times c samples,
// for example 384 for three channels.
constexpr uint32_t k_w = 16, k_h = 8;

// Root folder from the command line. main sets it before any seed function runs, because folder
// and probe_seeds build every path from it.
std::string g_root;

// Makes <root>/<target> and returns it with a trailing slash, so callers only append a file name.
// The mkdir result is ignored, so a folder that already exists is simply reused.
std::string folder(const std::string& target) {
  const std::string dir = g_root + "/" + target;
  mkdir(dir.c_str(), 0755);
  return dir + "/";
}

// Writes the string's bytes unchanged through a temporary binary stream, which closes when the
// statement ends. A failed open goes unreported.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file into a string, with the bytes unchanged. A file that cannot be opened
// yields an empty string rather than an error.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small HDR gradient with a few bright and black pixels.
Hdr_image gradient(bool hdr) {
  // Three channels, all starting at zero.
  Hdr_image img(k_w, k_h, 1, 3, 0.f);
  cimg_forXYC(img, x, y, c) {
    // Grows with x and y: at x=15, y=7 it is 16*8/128 = 1, and at x=0, y=0 it is 1/128. The HDR
    // form multiplies channel c by 4^(c + y%3), so blue in row 2 is scaled by 4^4 = 256. The LDR
    // form scales to 0..255 and rounds.
    const float v = float(x + 1) * float(y + 1) / float(k_w * k_h);
    img(x, y, 0, c) = hdr ? v * std::pow(4.f, float(c + y % 3)) : std::round(255.f * v);
  }
  // Pixel (0,0) is zero in every channel, so each seed has a black pixel beside its brightest
  // ones.
  img(0, 0, 0, 0) = img(0, 0, 0, 1) = img(0, 0, 0, 2) = 0.f;
  img.type = hdr ? k_type_new_hdr : k_type_new_ldr;
  return img;
}

// Seeds from the program's own writer: the gradient saved as the given type, so each loader's
// corpus includes what the program itself writes.
void saved(const std::string& dir, const std::string& name, uint32_t type, bool hdr) {
  Hdr_image img = gradient(hdr);
  save_image_as(img, dir + name, type);
}

std::vector<uint8_t> bytes_rgb(int channels) {
  std::vector<uint8_t> v(k_w * k_h * channels);
  // Sample i is i*7 truncated to a byte, so sample 37 gives 259, which wraps to 3.
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 7);
  return v;
}

void rgbe_seeds() {
  const std::string dir = folder("fuzz_load_rgbe");
  std::vector<Rgbe_pixel> pixels;
  for (uint32_t i = 0; i < k_w * k_h; ++i)
    pixels.push_back(rgbe_from_float(float(i % 5), float(i % 3) * 0.1f, 1.f));
  // The same 128 pixels are written twice, differing only in rgbe_file's last flag.
  write_bytes(dir + "rle.hdr", rgbe_file(k_w, k_h, pixels, true));
  write_bytes(dir + "flat.hdr", rgbe_file(k_w, k_h, pixels, false));
  // A second size, 4 by 2, built from the first 8 pixels, so the reader sees more than one width.
  write_bytes(dir + "narrow.hdr", rgbe_file(4, 2, {pixels.begin(), pixels.begin() + 8}, false));
  saved(dir, "written.hdr", k_type_rgbe, true);
}

void exr_seeds() {
  const std::string dir = folder("fuzz_load_exr");
  std::vector<float> plane(k_w * k_h);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = float(i) * 0.25f;
  Exr_layout layout;
  layout.width = int(k_w);
  layout.height = int(k_h);
  // One plane feeds R, G and B alike, with values from 0 to 127*0.25 = 31.75.
  write_exr(dir + "rgb.exr", layout,
            {{"R", plane.data()}, {"G", plane.data()}, {"B", plane.data()}});
  // From here layout keeps its changes: the offset data window and half floats carry into raw.exr,
  // and the later no-compression setting also carries into depth.exr until it is turned back on.
  layout.origin_x = -3;
  layout.origin_y = 5;
  layout.half = true;
  write_exr(dir + "y_half_offset.exr", layout, {{"Y", plane.data()}});
  layout.compress = false;
  write_exr(dir + "raw.exr", layout,
            {{"R", plane.data()}, {"G", plane.data()}, {"B", plane.data()}});
  saved(dir, "written.exr", k_type_exr, true);
  // Luminance with half-resolution chroma (even sides), with and without alpha, and a depth
  // channel beside the colours.
  Exr_layout even;
  even.width = even.height = 8;
  std::vector<float> rgba;
  // Builds 64 pixels of R, G, B, A: red rises by 0.1 and blue falls from 6.4, so the chroma varies
  // across the picture.
  for (int i = 0; i < 64; ++i) rgba.insert(rgba.end(), {0.1f * i, 1.f, 6.4f - 0.1f * i, 0.5f});
  write_exr_luminance(dir + "yc.exr", even, rgba.data(), "YC");
  write_exr_luminance(dir + "yca.exr", even, rgba.data(), "YCA");
  // Compression returns for depth.exr, but the offset origin and half floats set above still
  // apply.
  layout.compress = true;
  write_exr(dir + "depth.exr", layout,
            {{"R", plane.data()}, {"G", plane.data()}, {"B", plane.data()}, {"Z", plane.data()}});
}

void tiff_seeds() {
  const std::string dir = folder("fuzz_load_tiff");
  auto rgb8 = bytes_rgb(3);
  Tiff_layout l;
  l.width = k_w;
  l.height = k_h;
  write_tiff(dir + "rgb8.tif", l, rgb8.data());
  // l is reused, so the LZW file also gets two-row strips: four strips for the 8 rows.
  l.compression = COMPRESSION_LZW;
  l.rows_per_strip = 2;
  write_tiff(dir + "rgb8_lzw.tif", l, rgb8.data());

  std::vector<uint16_t> grey16(k_w * k_h);
  // i*511 spreads the grey levels without wrapping: the last sample gives 127*511 = 64897, below
  // 65536.
  for (size_t i = 0; i < grey16.size(); ++i) grey16[i] = uint16_t(i * 511);
  Tiff_layout g16;
  g16.width = k_w;
  g16.height = k_h;
  g16.samples = 1;
  g16.bits = 16;
  g16.photometric = PHOTOMETRIC_MINISBLACK;
  write_tiff(dir + "grey16.tif", g16, grey16.data());

  std::vector<float> rgbf(k_w * k_h * 3);
  // 384 floats from 0 to 191.5; the same buffer also feeds both LogLuv files and the LogL file
  // below.
  for (size_t i = 0; i < rgbf.size(); ++i) rgbf[i] = float(i) * 0.5f;
  Tiff_layout f;
  f.width = k_w;
  f.height = k_h;
  f.bits = 32;
  f.sample_format = SAMPLEFORMAT_IEEEFP;
  write_tiff(dir + "float.tif", f, rgbf.data());
  // Only the planar setting changes; the same buffer is passed again.
  f.planar = PLANARCONFIG_SEPARATE;
  write_tiff(dir + "float_planes.tif", f, rgbf.data());

  Tiff_layout pal;
  pal.width = k_w;
  pal.height = k_h;
  pal.samples = 1;
  pal.photometric = PHOTOMETRIC_PALETTE;
  // 768 entries, three runs of 256. The largest, 767*85 = 65195, still fits in 16 bits.
  for (int i = 0; i < 3 * 256; ++i) pal.colormap.push_back(uint16_t(i * 85));
  // Index bytes i*7 mod 256 always stay inside the 256-entry map.
  auto idx = bytes_rgb(1);
  write_tiff(dir + "palette.tif", pal, idx.data());

  Tiff_layout cmyk;
  cmyk.width = k_w;
  cmyk.height = k_h;
  cmyk.samples = 4;
  cmyk.photometric = PHOTOMETRIC_SEPARATED;
  auto c4 = bytes_rgb(4);
  write_tiff(dir + "cmyk.tif", cmyk, c4.data());

  // Copies l with its size. Compression and strips are reset so the 16-pixel tile alone shapes the
  // file; one tile spans the full width and more than the 8 rows.
  Tiff_layout tiled = l;
  tiled.compression = COMPRESSION_NONE;
  tiled.rows_per_strip = 0;
  tiled.tile = 16;
  write_tiff(dir + "tiled.tif", tiled, rgb8.data());

  write_tiff_logluv(dir + "logluv.tif", k_w, k_h, rgbf.data());
  write_tiff_logluv(dir + "logluv24.tif", k_w, k_h, rgbf.data(), COMPRESSION_SGILOG24);
  write_tiff_logl(dir + "logl.tif", k_w, k_h, rgbf.data());
  // A raw converter's export: 16 bits, Deflate and its predictor, text and colour tags, an
  // EXIF and a GPS directory, and a tag libtiff does not know.
  std::vector<uint16_t> rgb16(k_w * k_h * 3);
  // i*997 wraps past 65535: sample 66 gives 65802, stored as 266.
  for (size_t i = 0; i < rgb16.size(); ++i) rgb16[i] = uint16_t(i * 997);
  Tiff_layout tagged;
  tagged.width = k_w;
  tagged.height = k_h;
  tagged.bits = 16;
  tagged.compression = COMPRESSION_ADOBE_DEFLATE;
  tagged.predictor = PREDICTOR_HORIZONTAL;
  // Runs with the open TIFF handle during the write. The unknown tag must be merged as a field
  // before TIFFSetField will accept its number.
  tagged.tags = [](TIFF* t) {
    // Static because the merged field info refers to this name by pointer, so it must outlive the
    // call.
    static char name[] = "PrintIM";
    const TIFFFieldInfo field = {
        50341, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_UNDEFINED, FIELD_CUSTOM, 1, 1, name};
    TIFFMergeFieldInfo(t, &field, 1);
    const uint8_t print[4] = {'P', 'I', 'M', 0};
    // With TIFF_VARIABLE2 and passcount set, TIFFSetField takes a uint32 count before the data
    // pointer, as this call and the ICC one pass.
    TIFFSetField(t, 50341, uint32_t(4), print);
    const uint8_t icc[16] = {0, 0, 0, 16, 'l', 'c', 'm', 's'};
    TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(16), icc);
    TIFFSetField(t, TIFFTAG_COPYRIGHT, "(c) seed");
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 150.0);
  };
  tagged.exif_tags = [](TIFF* t) {
    TIFFSetField(t, EXIFTAG_DATETIMEORIGINAL, "2024:01:02 03:04:05");
    TIFFSetField(t, EXIFTAG_EXPOSURETIME, 0.01);
    // Matches the image's real width.
    TIFFSetField(t, EXIFTAG_PIXELXDIMENSION, k_w);
  };
  tagged.gps_tags = [](TIFF* t) {
    const double latitude[3] = {48, 51, 30.5};
    TIFFSetField(t, GPSTAG_LATITUDE, latitude);
  };
  write_tiff(dir + "tagged16.tif", tagged, rgb16.data());
  // The program's writer in three TIFF forms: 8-bit from the LDR gradient, float and LogLuv from
  // the HDR one.
  saved(dir, "written8.tif", k_type_tiff8, false);
  saved(dir, "written_float.tif", k_type_tiff_float, true);
  saved(dir, "written_logluv.tif", k_type_tiff_logluv, true);
}

void png_seeds() {
  const std::string dir = folder("fuzz_load_png");
  // One file per channel count from 1 to 4, named c1.png to c4.png.
  for (int channels : {1, 2, 3, 4}) {
    Png_layout l;
    l.width = k_w;
    l.height = k_h;
    l.channels = channels;
    auto data = bytes_rgb(channels);
    write_png(dir + "c" + std::to_string(channels) + ".png", l, data.data());
  }
  Png_layout l16;
  l16.width = k_w;
  l16.height = k_h;
  l16.bits = 16;
  std::vector<uint16_t> d16(k_w * k_h * 3);
  // i*331 wraps: sample 198 gives 65538, stored as 2.
  for (size_t i = 0; i < d16.size(); ++i) d16[i] = uint16_t(i * 331);
  write_png(dir + "rgb16.png", l16, d16.data());
  Png_layout pal;
  pal.width = k_w;
  pal.height = k_h;
  // Four entries of three bytes each. The indices i % 4 use exactly entries 0 to 3.
  pal.palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  std::vector<uint8_t> idx(k_w * k_h);
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint8_t(i % 4);
  write_png(dir + "palette.png", pal, idx.data());
  saved(dir, "written.png", k_type_png, false);

  // Written back over themselves: files that carry every chunk the rewrite edits or keeps,
  // in colour and in grey, and one whose EXIF data holds a thumbnail.
  const std::string rewrite = folder("fuzz_png_rewrite");
  Png_layout every;
  every.width = k_w;
  every.height = k_h;
  add_every_chunk(every, k_w, k_h);
  auto rgb = bytes_rgb(3), grey = bytes_rgb(1);
  write_png(rewrite + "every_chunk.png", every, rgb.data());
  Png_layout every_grey;
  every_grey.width = k_w;
  every_grey.height = k_h;
  every_grey.channels = 1;
  add_every_chunk(every_grey, k_w, k_h);
  write_png(rewrite + "every_chunk_grey.png", every_grey, grey.data());
  // The thumbnail JPEG goes through a temporary file because write_jpeg writes to a path; the file
  // is removed once read.
  write_jpeg(rewrite + "thumb.jpg", k_w, k_h, 3, rgb.data());
  // PNG's eXIf chunk holds TIFF data without the APP1 wrapper, hence the substr below.
  const std::string exif = exif_app1_segment("Maker", "Model", read_bytes(rewrite + "thumb.jpg"))
                               .substr(10);  // the TIFF data of the APP1 segment
  std::remove((rewrite + "thumb.jpg").c_str());
  Png_layout thumbed;
  thumbed.width = k_w;
  thumbed.height = k_h;
  // exif is captured by value, so its bytes live as long as the writer holds this callback. The
  // const_cast only fits the non-const pointer that png_set_eXIf_1 takes.
  thumbed.before_data = [exif](png_struct_def* png, png_info_def* info) {
    png_set_eXIf_1(png, info, png_uint_32(exif.size()),
                   reinterpret_cast<png_bytep>(const_cast<char*>(exif.data())));
  };
  write_png(rewrite + "exif_thumbnail.png", thumbed, rgb.data());
  // The 16-bit file is written again into the rewrite corpus.
  write_png(rewrite + "rgb16.png", l16, d16.data());
}

void jpeg_seeds() {
  const std::string load = folder("fuzz_load_jpeg"), thumb = folder("fuzz_read_jpeg_rgb"),
                    exif = folder("fuzz_exif_segment");
  auto rgb = bytes_rgb(3), grey = bytes_rgb(1);
  // The same plain RGB and grey files go into both the loader and the RGB-read corpora.
  for (const std::string& dir : {load, thumb}) {
    write_jpeg(dir + "rgb.jpg", k_w, k_h, 3, rgb.data());
    write_jpeg(dir + "grey.jpg", k_w, k_h, 1, grey.data());
  }
  saved(load, "written.jpg", k_type_jpeg, false);

  // The tile's thumbnail shrinks pictures larger than its box while decoding.
  const std::string tile = folder("fuzz_jpeg_thumbnail");
  std::vector<uint8_t> big(300 * 200 * 3);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 % 251);
  write_jpeg(tile + "rgb_large.jpg", 300, 200, 3, big.data());
  // 300*600*1 is also 180000 bytes, so the grey file uses the whole RGB buffer.
  write_jpeg(tile + "grey_large.jpg", 300, 600, 1, big.data());
  write_jpeg(tile + "rgb_small.jpg", k_w, k_h, 3, rgb.data());

  write_jpeg(exif + "plain.jpg", k_w, k_h, 3, rgb.data());
  const std::string plain = read_bytes(exif + "plain.jpg");
  // This loop's big is a bool that hides the pixel buffer of the same name. Each of the two EXIF
  // forms, chosen by exif_app1_segment's last argument, goes to three folders.
  for (bool big : {false, true}) {
    const std::string segment = exif_app1_segment("Maker", "Model 1", plain, big);
    const std::string name = big ? "exif_mm.jpg" : "exif_ii.jpg";
    // plain serves both as the embedded thumbnail and as the image that follows the segment.
    const std::string file = with_leading_segment(plain, segment);
    write_bytes(exif + name, file);
    write_bytes(load + name, file);
    write_bytes(thumb + name, file);
  }
}

// The probes read every kind: a few files of each, copied from the loaders' seeds.
void probe_seeds() {
  const std::string dir = folder("fuzz_header_probes");
  const char* sources[][2] = {{"fuzz_load_jpeg", "exif_ii.jpg"}, {"fuzz_load_jpeg", "grey.jpg"},
                              {"fuzz_load_exr", "rgb.exr"},      {"fuzz_load_png", "c2.png"},
                              {"fuzz_load_rgbe", "rle.hdr"},     {"fuzz_load_tiff", "logluv.tif"},
                              {"fuzz_load_tiff", "float.tif"}};
  // Copies files the earlier seed functions wrote, so main must call this after them. A missing
  // source becomes an empty seed because read_bytes returns nothing.
  for (const auto& s : sources)
    write_bytes(dir + s[1], read_bytes(g_root + "/" + s[0] + "/" + s[1]));
}

void exif_thumbnail_seeds() {
  const std::string dir = folder("fuzz_exif_thumbnail");
  auto rgb = bytes_rgb(3), grey = bytes_rgb(1);
  write_jpeg(dir + "main.jpg", k_w, k_h, 3, rgb.data());
  // An 8 by 4 grey thumbnail, written only to read its bytes back and then removed.
  write_jpeg(dir + "thumb_grey.jpg", k_w / 2, k_h / 2, 1, grey.data());
  const std::string main = read_bytes(dir + "main.jpg");
  const std::string thumb_grey = read_bytes(dir + "thumb_grey.jpg");
  std::remove((dir + "thumb_grey.jpg").c_str());
  for (bool big : {false, true}) {
    write_bytes(dir + (big ? "rgb_thumb_mm.jpg" : "rgb_thumb_ii.jpg"),
                with_leading_segment(main, exif_app1_segment("Maker", "Model", main, big)));
  }
  write_bytes(dir + "grey_thumb.jpg",
              with_leading_segment(main, exif_app1_segment("Maker", "Model", thumb_grey)));
  // Only the first 80 bytes of main go in as the thumbnail, a JPEG cut short.
  write_bytes(dir + "cut_thumb.jpg",
              with_leading_segment(main, exif_app1_segment("Maker", "Model", main.substr(0, 80))));
}

// JPEGs carrying what a rewrite edits: EXIF with its Orientation, size and thumbnail, XMP,
// JFIF densities and an extension thumbnail; progressive and ink-coded ones.
void jpeg_rewrite_seeds() {
  const std::string dir = folder("fuzz_jpeg_rewrite");
  auto rgb = bytes_rgb(3);
  write_jpeg(dir + "thumb.jpg", k_w, k_h, 3, rgb.data());
  const std::string thumb = read_bytes(dir + "thumb.jpg");
  std::remove((dir + "thumb.jpg").c_str());
  Jpeg_layout layout;
  // 32 by 16, twice the default. exif_app1_segment below is given the same two figures.
  layout.width = 2 * k_w;
  layout.height = 2 * k_h;
  layout.density_unit = 1;
  layout.x_density = 72;
  layout.y_density = 300;
  const std::string exif = exif_app1_segment("Maker", "Model", thumb, true, 6, 32, 16);
  // Each marker is a code and a body; substr(4) drops the first four bytes of the built segment.
  layout.markers = {{0xe1, exif.substr(4)},
                    {0xe1, std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                               "<d tiff:Orientation=\"6\" exif:PixelXDimension=\"32\"/>"},
                    {0xe0, std::string("JFXX\0\x13\x01\x01\x10\x20\x30", 11)},
                    {0xfe, "comment"}};
  // Sized for four samples per pixel (32*16*4 = 2048 bytes), the most any of the three files
  // takes.
  std::vector<uint8_t> big(layout.width * layout.height * 4);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 13 % 251);
  write_bytes(dir + "markers.jpg", jpeg_bytes(layout, big.data()));
  // layout carries on: progressive.jpg keeps every marker, and cmyk.jpg stays progressive but has
  // no markers and four components.
  layout.progressive = true;
  layout.h_samp = 1;
  write_bytes(dir + "progressive.jpg", jpeg_bytes(layout, big.data()));
  layout.markers.clear();
  layout.components = 4;
  write_bytes(dir + "cmyk.jpg", jpeg_bytes(layout, big.data()));
}

void drop_seeds() {
  const std::string dir = folder("fuzz_drop_path");
  // One percent-encoded URI ending in CRLF and one plain path ending in LF.
  write_bytes(dir + "uri", "file:///home/user/My%20Photos/a.exr\r\n");
  write_bytes(dir + "plain", "/tmp/b.png\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Anything but exactly one folder argument prints usage and exits with status 2.
  if (argc != 2) {
    std::cerr << "usage: fuzz_make_seeds <folder>\n";
    return 2;
  }
  g_root = argv[1];
  mkdir(g_root.c_str(), 0755);
  // probe_seeds must stay last because it copies files the others wrote.
  try {
    rgbe_seeds();
    exr_seeds();
    tiff_seeds();
    png_seeds();
    jpeg_seeds();
    exif_thumbnail_seeds();
    jpeg_rewrite_seeds();
    drop_seeds();
    probe_seeds();
  } catch (const std::exception& e) {
    std::cerr << "fuzz_make_seeds: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
