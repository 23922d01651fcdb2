// The five tile classes, one per file format: each fixes the header probe and the image
// type code; JPEG tiles also take the thumbnail embedded in the file's EXIF data.
#pragma once
#include <string>

#include "browser/icon.h"
#include "core/exif_thumbnail.h"

class JPEG_icon : public Icon {
 public:
  /// The header probe also hands over the file's EXIF record: exif holds it from here on.
  JPEG_icon(int x, int y, int w, int h, const std::string& name, const std::string& folder);
  /// The embedded EXIF thumbnail when there is one that decodes; else as Icon. The first
  /// thumbnail takes the record the probe read, so the EXIF data is parsed once; a later
  /// one (the file was written since) reads the file's record again.
  void load_thumbnail() override;
  ExifData* exif_data() const override { return exif.get(); }
  /// The embedded thumbnail fitted into the box, decoded from memory; exif receives the
  /// file's EXIF record (the old one released first).
  static bool load_exif_thumbnail(const std::string& path, Thumbnail_planes& out,
                                  Exif_record& exif);

  Exif_record exif;

 private:
  bool m_exif_from_probe = false;  // exif is the probe's, not yet used for a thumbnail
};

class PNG_icon : public Icon {
 public:
  PNG_icon(int x, int y, int w, int h, const std::string& name, const std::string& folder);
  ExifData* exif_data() const override { return nullptr; }
};

class RGBE_icon : public Icon {
 public:
  RGBE_icon(int x, int y, int w, int h, const std::string& name, const std::string& folder);
  ExifData* exif_data() const override { return nullptr; }
};

class OPENEXR_icon : public Icon {
 public:
  OPENEXR_icon(int x, int y, int w, int h, const std::string& name, const std::string& folder);
  ExifData* exif_data() const override { return nullptr; }
};

class TIFF_icon : public Icon {
 public:
  TIFF_icon(int x, int y, int w, int h, const std::string& name, const std::string& folder);
  ExifData* exif_data() const override { return nullptr; }
};

/// The tile for a file name by its extension (lower-cased; ".jpg" ".jpeg", ".png", ".hdr"
/// ".rgbe" ".pic", ".exr", ".tif" ".tiff"), built at 0, 0 with size 0 by 0 in the current
/// group; null for any other name and for folder entries (names ending in '/').
Icon* make_icon_for_name(const std::string& name, const std::string& folder);
