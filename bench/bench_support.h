// What the benchmarks share: the peak resident memory of one run, the settings of the
// long runs compared with a peer, a photograph-like test picture, whole files in and out,
// and a camera's EXIF data with its embedded thumbnail.
#pragma once
#include <benchmark/benchmark.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The kernel's high-water mark is reset before a run and read after it, so each figure
// covers that run alone.

/// Resets the process's peak resident set size (Linux: "5" into /proc/self/clear_refs).
inline void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

/// The peak resident set size since the last reset, in megabytes (0 when unknown).
inline double peak_memory_mb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

/// For runs of seconds, as BENCHMARK(...)->Apply(long_runs): once per repetition, five
/// repetitions, medians (and spread) only, in wall-clock milliseconds, so thread counts
/// compare fairly.
inline void long_runs(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->UseRealTime();
}

/// A photograph-like picture (interleaved RGB): smooth light with texture and sensor-like
/// noise, so a JPEG of it is of a camera's size and decodes at a camera file's cost.
inline std::vector<uint8_t> photo_like_rgb(uint32_t w, uint32_t h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28) - 8;
      const int base =
          int(255.0 * x / w * 0.6 + 255.0 * y / h * 0.3) + ((x / 40 + y / 40) % 2) * 20;
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      p[0] = uint8_t(std::clamp(base + noise, 0, 255));
      p[1] = uint8_t(std::clamp(base * 3 / 4 + noise, 0, 255));
      p[2] = uint8_t(std::clamp(255 - base / 2 + noise, 0, 255));
    }
  return rgb;
}

/// The whole file's bytes (empty when it cannot be read).
inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Writes bytes as the whole file.
inline void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

/// Adds an entry of tag to the IFD with libexif's default value.
inline void add_exif_entry(ExifData* data, ExifIfd ifd, ExifTag tag) {
  ExifEntry* entry = exif_entry_new();
  exif_content_add_entry(data->ifd[ifd], entry);
  exif_entry_initialize(entry, tag);
  exif_entry_unref(entry);
}

/// The EXIF data as a camera saves it ("Exif\0\0", then the TIFF data: the body of its
/// APP1 segment) with the JPEG thumbnail in IFD1. Takes data over.
inline std::string exif_body_with_thumbnail(ExifData* data, const std::string& thumbnail) {
  add_exif_entry(data, EXIF_IFD_1, EXIF_TAG_COMPRESSION);
  ExifMem* mem = exif_mem_new_default();
  data->data = static_cast<unsigned char*>(exif_mem_alloc(mem, unsigned(thumbnail.size())));
  exif_mem_unref(mem);
  std::memcpy(data->data, thumbnail.data(), thumbnail.size());
  data->size = unsigned(thumbnail.size());
  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &bytes, &size);
  exif_data_unref(data);
  std::string body(reinterpret_cast<const char*>(bytes), size);
  std::free(bytes);
  return body;
}
