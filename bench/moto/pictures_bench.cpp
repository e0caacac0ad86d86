// What the pictures section of the tagged terminal file costs per picture: load the article's
// picture file, scale it to 80 pixels wide (or 60 high), encode it as JPEG and turn it into text,
// as TMotoMDE does; beside it libvips' own thumbnail path (what vipsthumbnail does) on the same
// file, the reference for picture scaling.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "generators/terminals/MotoMDE.h"
#include "host/ConfigStore.h"
#include "host/Pictures.h"
#include "host/testing/TempSuite.h"
#include "tools/DemoPictures.h"

namespace {

namespace fs = std::filesystem;

// The reduction steps of the generator, reachable from here.
class Probe : public vela::generators::TMotoMDE {
 public:
  using TMotoMDE::BildToStr;
  using TMotoMDE::BildVerkleinern;
};

// A demo picture of the size on disk, written once per size.
fs::path Picture(int width, int height) {
  const fs::path p = fs::temp_directory_path() / ("moto-bench-" + std::to_string(width) + "x" +
                                                  std::to_string(height) + ".jpg");
  if (!fs::exists(p)) {
    std::ofstream out(p, std::ios::binary);
    out << vela::tools::MakeDemoPicture(width, height, 1);
  }
  return p;
}

void BM_MotoPicture(benchmark::State& state) {
  const fs::path file = Picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  vela::testing::TempSuite suite;  // the generator reaches the suite's services
  Probe probe;
  size_t bytes = 0;
  for (auto _ : state) {
    vela::host::TLeadGraphic bild;
    bild.LoadFromFile(file);
    if (!probe.BildVerkleinern(bild)) state.SkipWithError("reduction failed");
    std::string text = probe.BildToStr(bild);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
}

void BM_VipsThumbnail(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const fs::path file = Picture(width, height);
  vela::host::TLeadGraphic init;  // starts the picture library as the generator's class does
  // The same target box: 60 high for upright pictures, else 80 wide.
  const int box_w = height > width ? 1000000 : 80;
  const int box_h = height > width ? 60 : 1000000;
  for (auto _ : state) {
    VipsImage* thumb = nullptr;
    if (vips_thumbnail(file.c_str(), &thumb, box_w, "height", box_h, nullptr) != 0) {
      state.SkipWithError(vips_error_buffer());
      vips_error_clear();
      break;
    }
    void* buf = nullptr;
    size_t len = 0;
    if (vips_jpegsave_buffer(thumb, &buf, &len, "Q", 85, nullptr) != 0) {
      g_object_unref(thumb);
      state.SkipWithError(vips_error_buffer());
      vips_error_clear();
      break;
    }
    std::string text =
        vela::host::StreamToText(std::string_view(static_cast<const char*>(buf), len));
    benchmark::DoNotOptimize(text);
    g_free(buf);
    g_object_unref(thumb);
  }
}

// The demo suite's picture sizes: landscape, portrait, square and wide.
#define MOTO_SIZES Args({640, 480})->Args({480, 640})->Args({400, 400})->Args({1024, 512})
BENCHMARK(BM_MotoPicture)->MOTO_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsThumbnail)->MOTO_SIZES->Unit(benchmark::kMillisecond);
// A camera picture of 12 megapixels.
BENCHMARK(BM_MotoPicture)->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsThumbnail)->Args({4000, 3000})->Unit(benchmark::kMillisecond);

}  // namespace
