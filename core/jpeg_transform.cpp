// transform_jpeg through TurboJPEG; turned_thumbnail; turn_jpeg_file: the header read with
// libjpeg for the record, the blocks turned, the markers put back, the file replaced.
#include "core/jpeg_transform.h"

#include <turbojpeg.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "core/atomic_write.h"
#include "core/exif_thumbnail.h"
#include "core/image_errors.h"
#include "core/image_limits.h"
#include "core/image_orient.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_markers.h"
#include "core/platform.h"
#include "core/regular_file.h"
#include "core/source_geometry.h"

namespace {

// TurboJPEG's operation for each EXIF Orientation code (1 to 8).
constexpr int k_ops[8] = {TJXOP_NONE,      TJXOP_HFLIP, TJXOP_ROT180,     TJXOP_VFLIP,
                          TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};

struct Tj_handle {
  tjhandle handle = tjInitTransform();
  ~Tj_handle() {
    if (handle) tjDestroy(handle);
  }
};

struct Tj_free {
  void operator()(unsigned char* p) const { tjFree(p); }
};

// The file's record from its header, null when libjpeg cannot read the header or the
// picture is over the pixel limit. Throws only what allocation throws.
std::shared_ptr<Jpeg_metadata> read_record(const std::vector<uint8_t>& bytes) {
  Jpeg_source source;
  source.bytes = bytes.data();
  source.size = bytes.size();
  std::shared_ptr<Jpeg_metadata> record;
  inspect_jpeg_header(source, keep_jpeg_markers, [&](const jpeg_decompress_struct& cinfo) {
    if (image_size_ok(cinfo.image_width, cinfo.image_height)) record = jpeg_metadata(cinfo);
  });
  return record;
}

// The file's bytes and its stamp (file_stamp; -1 when unknown).
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, int64_t stamp[2]) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_regular_file(path), &std::fclose);
  if (!file) return false;
  stamp[0] = stamp[1] = -1;
  file_stamp(file.get(), stamp[0], stamp[1]);
  const int64_t size = file_size(file.get());
  // TurboJPEG takes the size as unsigned long; 2 GB is far past any photograph's file.
  if (size < 4 || size > (int64_t(1) << 31)) return false;
  bytes.resize(size_t(size));
  return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

}  // namespace

std::vector<uint8_t> transform_jpeg(const uint8_t* bytes, size_t size, uint32_t turn,
                                    bool progressive) {
  if (!bytes || size == 0 || turn < 1 || turn > 8) return {};
  Tj_handle tj;
  if (!tj.handle) return {};
  tjtransform transform{};
  transform.op = k_ops[turn - 1];
  // Perfect or nothing: never cut the partial blocks at an edge (TRIM), never leave them
  // where they were. The markers are the caller's to put back.
  transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE | (progressive ? TJXOPT_PROGRESSIVE : 0);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  // A warning (data cut short, corrupt) fails the transform too: the file is damaged.
  const int status = tjTransform(tj.handle, bytes, static_cast<unsigned long>(size), 1, &out,
                                 &out_size, &transform, TJFLAG_LIMITSCANS);
  std::unique_ptr<unsigned char, Tj_free> owned(out);
  if (status != 0 || !owned || out_size == 0) return {};
  return std::vector<uint8_t>(owned.get(), owned.get() + out_size);
}

std::vector<uint8_t> turned_thumbnail(const std::vector<uint8_t>& jpeg, uint32_t turn) {
  if (turn < 2 || turn > 8) return jpeg;
  const std::vector<uint8_t> turned = transform_jpeg(jpeg.data(), jpeg.size(), turn, false);
  // Without the JFIF marker the transform adds: a thumbnail inside an EXIF block needs none.
  if (!turned.empty()) return jpeg_with_markers(turned.data(), turned.size(), {});
  std::vector<uint8_t> rgb;
  uint32_t w = 0, h = 0;
  if (!decode_jpeg_rgb_memory(jpeg.data(), jpeg.size(), rgb, w, h)) return {};
  std::vector<uint8_t> out(rgb.size());
  orient_interleaved(rgb.data(), out.data(), w, h, 3, turn);
  const bool swap = turn >= 5;
  return encode_exif_thumbnail(out.data(), swap ? h : w, swap ? w : h);
}

std::shared_ptr<const Jpeg_metadata> turn_jpeg_file(const std::string& path, uint32_t turn,
                                                    const Jpeg_metadata* read) {
  std::vector<uint8_t> bytes;
  int64_t stamp[2];
  if (!read_whole_file(path, bytes, stamp)) return nullptr;
  // The picture shown was decoded from the file as it was then: another may be there now.
  if (read &&
      (read->file_size < 0 || read->file_size != stamp[0] || read->file_changed_ns != stamp[1]))
    return nullptr;
  const std::shared_ptr<Jpeg_metadata> record = read_record(bytes);
  if (!record) return nullptr;

  // The stored picture is shown upright by its own Orientation, then turned by the user.
  const uint32_t code = compose_orientations(record->orientation, turn);
  const std::vector<uint8_t> coded =
      transform_jpeg(bytes.data(), bytes.size(), code, record->progressive);
  if (coded.empty()) return nullptr;
  bytes = std::vector<uint8_t>();  // one file's bytes in memory at a time

  Marker_rewrite how;
  how.turn = code;
  const bool swap = code >= 5;
  how.width = swap ? record->height : record->width;
  how.height = swap ? record->width : record->height;
  how.exif_thumbnail = [code](const std::vector<uint8_t>& old) {
    return turned_thumbnail(old, code);
  };
  const std::vector<uint8_t> file =
      jpeg_with_markers(coded.data(), coded.size(), rewritten_markers(record->markers, how));
  if (file.empty()) return nullptr;

  const std::string error = "Cannot write jpeg image to file: ";
  write_file_atomically(path, [&](const std::string& temp) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(temp.c_str(), "wb"),
                                                        &std::fclose);
    if (!out) throw Write_error(error + path);
    const bool written = std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
    if (std::fclose(out.release()) != 0 || !written) throw Write_error(error + path);
  });
  // The record of the file written, as a read of it would give.
  std::shared_ptr<Jpeg_metadata> now = read_record(file);
  if (!now) now = std::make_shared<Jpeg_metadata>();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> written(open_regular_file(path), &std::fclose);
  if (written) file_stamp(written.get(), now->file_size, now->file_changed_ns);
  return now;
}
