// save_turned_jpeg: the checks that the file's blocks, turned, are the picture shown.
#include "viewer/turned_jpeg_save.h"

#include "core/hdr_image.h"
#include "core/jpeg_markers.h"
#include "core/jpeg_transform.h"
#include "core/platform.h"
#include "viewer/image_dialog_drv.h"

bool save_turned_jpeg(Hdr_image& image, const std::string& path, uint32_t type,
                      const std::string& source_path, uint32_t changes) {
  constexpr uint32_t k_moves = k_change_flipped | k_change_rotated;
  const auto* record = dynamic_cast<const Jpeg_metadata*>(image.file_extras.carried.get());
  const Source_geometry& g = image.file_extras.geometry;
  // A crop, a resize or a calibration since the read: the picture is no longer the file's.
  if (!record || type != k_type_jpeg || image.type != k_type_jpeg || (changes & ~k_moves) != 0 ||
      g.read_width == 0 || !g.shows_whole_read(uint32_t(image.width()), uint32_t(image.height())) ||
      !same_file(path, source_path))
    return false;
  std::shared_ptr<const Jpeg_metadata> written = turn_jpeg_file(path, g.orientation(), record);
  if (!written) return false;
  image.file_extras.carried = std::move(written);
  image.file_extras.geometry.reset(image.width(), image.height());
  return true;
}
