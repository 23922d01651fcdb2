// rewrite_loss: what the readers reported beyond the image, against what the writers keep.
#include "core/rewrite_loss.h"

#include <tiffio.h>

#include <vector>

#include "core/batch_refusals.h"
#include "core/hdr_image.h"
#include "core/png_metadata.h"
#include "core/tiff_metadata.h"

namespace {

// Names of the channels left out, a few of them: the alert must stay readable for a
// file of a hundred render passes.
std::string channel_list(const std::vector<std::string>& names) {
  constexpr size_t k_shown = 4;
  std::string list;
  for (size_t i = 0; i < names.size() && i < k_shown; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > k_shown) list += " and " + std::to_string(names.size() - k_shown) + " more";
  return list;
}

// Whether the writer for type keeps samples of these bits and format exactly: 8-bit files
// are written as 8 bits, a 16-bit PNG as 16 bits over the file its reader recorded, a TIFF
// photograph in its own 8- or 16-bit integers, wider TIFF samples in their own integer type
// or as 32-bit floats (both from floats: exact for integers up to 24 bits and for half and
// single floats), OpenEXR as 32-bit floats too; RGBE and LogLuv keep what their own readers
// give.
bool keeps_precision(const File_extras& e, uint32_t type) {
  switch (type) {
    case k_type_png:
      return e.bits <= 8 || dynamic_cast<const Png_metadata*>(e.carried.get());
    case k_type_tiff8:
      return e.bits <= 8 || (e.bits == 16 && e.sample_format == SAMPLEFORMAT_UINT);
    case k_type_tiff_float:
    case k_type_exr:  // an OpenEXR UINT channel
      return e.bits <= 8 ||
             (e.bits <= 32 && (e.sample_format == SAMPLEFORMAT_IEEEFP || e.bits <= 24));
    default:
      return true;
  }
}

}  // namespace

std::string rewrite_loss(const File_extras& e, uint32_t type) {
  std::vector<std::string> losses;
  if (e.transparent) losses.emplace_back("its transparency (alpha channel)");
  if (e.cmyk) losses.emplace_back("its CMYK colours");
  if (!e.other_channels.empty())
    losses.push_back("its other channels (" + channel_list(e.other_channels) + ")");
  if (e.extra_samples) losses.emplace_back("its extra samples");
  if (e.layers) losses.emplace_back("its Photoshop layers");
  if (e.levels) losses.emplace_back("its reduced-resolution levels");
  if (e.more_images > 0)
    losses.emplace_back(type == k_type_exr   ? "its parts after the first"
                        : type == k_type_png ? "its animation frames after the first"
                                             : "its pages after the first");
  const auto* png = dynamic_cast<const Png_metadata*>(e.carried.get());
  if (png && png->chunks_left_out)
    losses.push_back("its chunks beyond the first " + std::to_string(k_png_kept_chunks));
  if (e.clamped)
    losses.emplace_back(type == k_type_tiff_logluv ? "its colours outside the RGB range"
                                                   : "its negative or infinite values");
  if (e.narrowed || !keeps_precision(e, type))
    losses.push_back("the precision of its " + std::to_string(e.bits) + "-bit samples");
  if (const auto* tiff = dynamic_cast<const Tiff_metadata*>(e.carried.get())) {
    const std::string tags = tiff_tags_loss(*tiff);
    if (!tags.empty()) losses.push_back(tags);
  }
  std::string text;
  for (size_t i = 0; i < losses.size(); ++i)
    text += (i == 0 ? "" : i + 1 == losses.size() ? " and " : ", ") + losses[i];
  return text;
}

std::string rewrite_loss_reason(const std::string& loss) {
  return "Writing it back would lose " + loss + ".";
}

bool refuse_lossy_rewrite(const std::string& path, const Hdr_image& image,
                          Batch_refusals& refused) {
  const std::string loss = rewrite_loss(image.file_extras, image.type);
  if (loss.empty()) return false;
  refused.add(path, rewrite_loss_reason(loss));
  return true;
}
