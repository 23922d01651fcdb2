// The carrying PNG fixtures: libpng setters run from the fixture writer's hooks.
#include "tests/support/png_carrying.h"

#include <png.h>

#include <cstdint>
#include <cstring>

#include "tests/support/exif_entries_fixture.h"

// A complete XMP packet whose begin attribute holds the UTF-8 byte order mark; it is written
// uncompressed as iTXt.
const char k_test_xmp[] =
    "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\"/></rdf:RDF></x:xmpmeta>"
    "<?xpacket end=\"w\"?>";

std::string test_icc_profile(bool grey) {
  // libpng 1.6.39 reads an iCCP chunk shorter than about 80 bytes as cut short: the
  // padding after the tag table is made of bytes that do not compress.
  std::string p(256, '\0');
  const auto put = [&p](size_t at, const char* four) { std::memcpy(&p[at], four, 4); };
  // A size of 256 gives byte 2 = 0x01 and byte 3 = 0x00.
  p[2] = char(p.size() >> 8), p[3] = char(p.size());  // size, big-endian
  p[8] = 4, p[9] = 0x30;                              // version 4.3
  put(12, "mntr");                                    // a display profile
  put(16, grey ? "GRAY" : "RGB ");
  put(20, "XYZ ");
  put(36, "acsp");
  // The D50 illuminant, s15Fixed16: 0.9642, 1.0, 0.8249.
  const unsigned char d50[12] = {0, 0, 0xf6, 0xd6, 0, 1, 0, 0, 0, 0, 0xd3, 0x2d};
  std::memcpy(&p[68], d50, 12);
  // A fixed seed makes every call return the same bytes. The filler starts at 132, so the tag
  // count at 128..131 stays zero.
  uint32_t noise = 1;
  for (size_t i = 132; i < p.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    p[i] = char(noise >> 16);
  }
  return p;  // tag count 0
}

void add_profile_xmp_and_density(Png_layout& layout, bool grey) {
  const std::string profile = test_icc_profile(grey);
  // The lambda holds its own copy of the profile, because the setter runs later, inside write_png,
  // after this function has returned.
  layout.before_data = [profile](png_structp png, png_infop info) {
    png_set_iCCP(png, info, "test profile", PNG_COMPRESSION_TYPE_BASE,
                 reinterpret_cast<png_const_bytep>(profile.data()), png_uint_32(profile.size()));
    // Zeroing leaves the unused png_text fields at zero; an empty language tag is passed as "".
    png_text xmp{};
    xmp.compression = PNG_ITXT_COMPRESSION_NONE;
    xmp.key = const_cast<char*>("XML:com.adobe.xmp");
    xmp.text = const_cast<char*>(k_test_xmp);
    xmp.lang = const_cast<char*>("");
    xmp.lang_key = const_cast<char*>("");
    png_set_text(png, info, &xmp, 1);
    png_set_pHYs(png, info, k_test_density_x, k_test_density_y, PNG_RESOLUTION_METER);
  };
}

void add_every_chunk(Png_layout& layout, unsigned exif_width, unsigned exif_height) {
  // Channel counts 1 and 2 are grey, so they get the GRAY profile and grey sBIT and bKGD.
  add_profile_xmp_and_density(layout, layout.channels <= 2);
  // The previous setter is captured by value and called first, so the new one extends it instead
  // of replacing it.
  const Png_chunk_setter first = layout.before_data;
  const std::string exif =
      exif_block_with({
                          {Exif_test_entry::ascii, 0, 0x010f, "Veltrum"},
                          {Exif_test_entry::short_value, 0, 0x0112, "", 6},
                          {Exif_test_entry::short_value, 2, 0xa002, "", exif_width},
                          {Exif_test_entry::long_value, 2, 0xa003, "", exif_height},
                      })
          .substr(6);  // the TIFF data, without "Exif\0\0"
  // Plain values are captured, so the setter does not read layout when it runs.
  const bool grey = layout.channels <= 2;
  const int bits = layout.bits;
  layout.before_data = [first, exif, grey, bits](png_structp png, png_infop info) {
    first(png, info);
    png_set_gAMA(png, info, 1 / 2.2);
    png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    png_color_8 significant{};
    // Colour and grey claim one bit fewer than stored, and alpha claims every bit. libpng writes
    // only the fields the colour type uses.
    significant.red = significant.green = significant.blue = significant.gray = png_byte(bits - 1);
    significant.alpha = png_byte(bits);
    png_set_sBIT(png, info, &significant);
    png_color_16 background{};
    background.red = 10, background.green = 20, background.blue = 30, background.gray = 40;
    // Colour files carry the RGB fields of bKGD and grey files the gray field, so gray is zeroed
    // for colour.
    if (!grey) background.gray = 0;
    png_set_bKGD(png, info, &background);
    png_set_sCAL_s(png, info, PNG_SCALE_METER, "0.25", "0.5");
    png_text texts[2] = {};
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("Title");
    texts[0].text = const_cast<char*>("A test picture");
    texts[1].compression = PNG_TEXT_COMPRESSION_zTXt;
    texts[1].key = const_cast<char*>("Comment");
    texts[1].text = const_cast<char*>("Compressed words, compressed words, compressed words");
    png_set_text(png, info, texts, 2);
    png_set_eXIf_1(png, info, png_uint_32(exif.size()),
                   reinterpret_cast<png_bytep>(const_cast<char*>(exif.data())));
    // The chunk names' last letter sets the copy rule: lowercase "s" is safe to copy and uppercase
    // "U" is not. PNG_HAVE_IHDR places a chunk before PLTE; PNG_HAVE_PLTE places it after PLTE,
    // before the image data.
    png_unknown_chunk own[2] = {};
    std::memcpy(own[0].name, "vlTs", 5);
    own[0].data = reinterpret_cast<png_bytep>(const_cast<char*>("safe to copy"));
    own[0].size = 12;
    own[0].location = PNG_HAVE_IHDR;
    std::memcpy(own[1].name, "vlTU", 5);
    own[1].data = reinterpret_cast<png_bytep>(const_cast<char*>("tied to the pixels"));
    own[1].size = 18;
    own[1].location = PNG_HAVE_PLTE;
    // libpng writes an unknown chunk that is not safe to copy only when its handling is ALWAYS.
    // The null list with count 0 applies this to every unknown chunk, so "vlTU" is kept.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_unknown_chunks(png, info, own, 2);
  };
  layout.after_data = [](png_structp png, png_infop info) {
    // libpng would write the EXIF chunk a second time after the image data.
    png_set_invalid(png, info, PNG_INFO_eXIf);
    png_time t{};
    t.year = 2001, t.month = 2, t.day = 3, t.hour = 4, t.minute = 5, t.second = 6;
    png_set_tIME(png, info, &t);
    png_text author{};
    author.compression = PNG_TEXT_COMPRESSION_NONE;
    author.key = const_cast<char*>("Author");
    author.text = const_cast<char*>("Somebody");
    png_set_text(png, info, &author, 1);
    png_unknown_chunk own{};
    std::memcpy(own.name, "vlTa", 5);
    own.data = reinterpret_cast<png_bytep>(const_cast<char*>("after the pixels"));
    own.size = 16;
    // This location makes libpng write the chunk in png_write_end, after the image data.
    own.location = PNG_AFTER_IDAT;
    png_set_unknown_chunks(png, info, &own, 1);
  };
}
