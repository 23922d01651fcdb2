// One owned reference to a libexif record, for every reader of EXIF data.
#pragma once
#include <libexif/exif-data.h>

#include <memory>

struct Exif_release {
  void operator()(ExifData* data) const {
    if (data) exif_data_unref(data);
  }
};
/// One reference to an EXIF record, released with exif_data_unref.
using Exif_record = std::unique_ptr<ExifData, Exif_release>;
