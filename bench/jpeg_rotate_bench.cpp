// A batch rotate (a quarter turn clockwise) of a folder of camera-like JPEGs (4032 x 3024,
// 12 megapixels, an EXIF block with a 160 x 120 thumbnail), each file written back over
// itself, in milliseconds per file: the lossless turn of the DCT blocks (the batch's path
// where the size allows) beside decoding, turning and encoding: as the batch did before
// (baseline 4:2:0 at quality 100, the EXIF block read again from the file, its thumbnail
// cut) and as it still does for partial blocks (the file's own sampling and progression,
// its markers, a new thumbnail). Two sets: 4:4:4 progressive at quality 95, and 4:2:0
// baseline. Each run starts from the original files; size_ratio is the files' bytes after
// one turn over their bytes before. VELTRUM_BENCH_FILES sets the number of files (40).
#include <benchmark/benchmark.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "core/hdr_image.h"
#include "core/image_load.h"
#include "core/image_orient.h"
#include "core/image_save.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_transform.h"

namespace {

constexpr uint32_t k_width = 4032, k_height = 3024;  // whole 16 x 16 blocks either way
constexpr uint32_t k_thumb_w = 160, k_thumb_h = 120;

std::string g_root;
int g_files = 40;

// Interleaved RGB as a JPEG in memory: luma sampled h x v (chroma 1 x 1).
std::string encode(const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h, int quality, int hv,
                   bool progressive, const std::string& app1 = {}) {
  Jpeg_encoding coding;
  coding.quality = quality;
  coding.progressive = progressive;
  const uint8_t luma = uint8_t(hv);
  coding.sampling = {{luma, luma}, {1, 1}, {1, 1}};
  // A camera writes its EXIF block first, with no JFIF marker.
  const std::vector<Jpeg_marker> markers = {{0xe1, std::vector<uint8_t>(app1.begin(), app1.end())}};
  if (!app1.empty()) coding.markers = &markers;
  const std::vector<uint8_t> bytes =
      encode_jpeg_memory(w, h, coding, [&](uint32_t y) { return rgb.data() + size_t(y) * w * 3; });
  if (bytes.empty()) std::abort();
  return std::string(bytes.begin(), bytes.end());
}

// An EXIF block's body as a camera writes it: orientation, the picture's size and its
// thumbnail.
std::string exif_body(const std::string& thumbnail) {
  ExifData* data = exif_data_new();
  add_exif_entry(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION);
  add_exif_entry(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION);
  add_exif_entry(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION);
  const ExifByteOrder order = exif_data_get_byte_order(data);
  for (const auto& [tag, value] :
       {std::pair{EXIF_TAG_PIXEL_X_DIMENSION, k_width}, {EXIF_TAG_PIXEL_Y_DIMENSION, k_height}}) {
    ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], tag);
    if (e->format == EXIF_FORMAT_LONG)
      exif_set_long(e->data, order, value);
    else
      exif_set_short(e->data, order, ExifShort(value));
  }
  return exif_body_with_thumbnail(data, thumbnail);
}

struct Set {
  const char* name;
  int hv;  // luma sampling: 1 for 4:4:4, 2 for 4:2:0
  bool progressive;
  std::string folder, original;
};

Set g_sets[] = {{"444_progressive_q95", 1, true, {}, {}}, {"420_baseline_q95", 2, false, {}, {}}};

void make_sets() {
  const std::vector<uint8_t> photo = photo_like_rgb(k_width, k_height);
  const std::vector<uint8_t> small = photo_like_rgb(k_thumb_w, k_thumb_h);
  const std::string exif = exif_body(encode(small, k_thumb_w, k_thumb_h, 90, 2, false));
  for (Set& set : g_sets) {
    set.folder = g_root + set.name + "/";
    std::filesystem::create_directories(set.folder);
    set.original = encode(photo, k_width, k_height, 95, set.hv, set.progressive, exif);
  }
}

std::vector<std::string> restore(const Set& set, uint64_t& bytes) {
  std::vector<std::string> paths;
  bytes = 0;
  for (int i = 0; i < g_files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
    paths.push_back(set.folder + name);
    write_all(paths.back(), set.original);
    bytes += set.original.size();
  }
  return paths;
}

enum class Path { lossless, decode_encode_before, decode_encode_now };

void turn_one(const std::string& path, Path how) {
  if (how == Path::lossless) {
    if (!turn_jpeg_file(path, 6)) std::abort();  // every file here turns losslessly
    return;
  }
  Hdr_image image;
  load_image(image, path, k_type_jpeg);
  rotate_quarter_turns(image, 90);
  // Without the reader's record the writer does what it did before: baseline 4:2:0 at
  // quality 100, the EXIF block read again from the file, its thumbnail cut.
  if (how == Path::decode_encode_before) image.file_extras.carried.reset();
  save_image_own_type(image, path);
}

void BM_rotate(benchmark::State& state, int set_index, Path how) {
  const Set& set = g_sets[set_index];
  double ms_per_file = 0, ratio = 0;
  for (auto _ : state) {
    state.PauseTiming();
    uint64_t before = 0;
    const std::vector<std::string> paths = restore(set, before);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : paths) turn_one(path, how);
    ms_per_file =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        double(paths.size());
    state.PauseTiming();
    uint64_t after = 0;
    for (const std::string& path : paths) after += std::filesystem::file_size(path);
    ratio = double(after) / double(before);
    state.ResumeTiming();
  }
  state.counters["ms_per_file"] = ms_per_file;
  state.counters["size_ratio"] = ratio;
}

void runs(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_rotate, 444_progressive_lossless, 0, Path::lossless)->Apply(runs);
BENCHMARK_CAPTURE(BM_rotate, 444_progressive_decode_encode_before, 0, Path::decode_encode_before)
    ->Apply(runs);
BENCHMARK_CAPTURE(BM_rotate, 444_progressive_decode_encode_now, 0, Path::decode_encode_now)
    ->Apply(runs);
BENCHMARK_CAPTURE(BM_rotate, 420_baseline_lossless, 1, Path::lossless)->Apply(runs);
BENCHMARK_CAPTURE(BM_rotate, 420_baseline_decode_encode_before, 1, Path::decode_encode_before)
    ->Apply(runs);
BENCHMARK_CAPTURE(BM_rotate, 420_baseline_decode_encode_now, 1, Path::decode_encode_now)
    ->Apply(runs);

}  // namespace

int main(int argc, char** argv) {
  if (const char* n = std::getenv("VELTRUM_BENCH_FILES")) g_files = std::max(1, std::atoi(n));
  const char* tmp = std::getenv("TMPDIR");
  g_root = std::string(tmp ? tmp : "/tmp") + "/veltrum_jpeg_rotate_bench/";
  std::filesystem::remove_all(g_root);
  std::filesystem::create_directories(g_root);
  make_sets();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_root);
  return 0;
}
