#include "host/Pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <filesystem>
#include <fstream>

namespace vela::host {
namespace {

// A test picture made by the picture library itself: a grey gradient of the given size.
std::string MakePicture(int width, int height, const char* ext) {
  TLeadGraphic init;  // initialises the library
  (void)init;
  VipsImage* img = nullptr;
  EXPECT_EQ(vips_xyz(&img, width, height, nullptr), 0);
  VipsImage* cast = nullptr;
  EXPECT_EQ(vips_cast_uchar(img, &cast, nullptr), 0);
  void* buf = nullptr;
  size_t len = 0;
  EXPECT_EQ(vips_image_write_to_buffer(cast, ext, &buf, &len, nullptr), 0);
  std::string out(static_cast<char*>(buf), len);
  g_free(buf);
  g_object_unref(cast);
  g_object_unref(img);
  return out;
}

TEST(Pictures, LoadMeasureReduceAndSave) {
  TLeadGraphic g;
  g.LoadFromBuffer(MakePicture(400, 300, ".jpg"));  // make sure the library is up first
  struct Case {
    int w, h, max_w, max_h, want_w, want_h;
  };
  for (const Case& c : {Case{400, 300, 80, 80, 80, 60}, Case{300, 400, 60, 60, 45, 60},
                        Case{50, 40, 80, 80, 50, 40}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    TLeadGraphic p;
    p.LoadFromBuffer(MakePicture(c.w, c.h, ".png"));
    EXPECT_EQ(p.Width(), c.w);
    EXPECT_EQ(p.Height(), c.h);
    p.Reduce(c.max_w, c.max_h);
    EXPECT_EQ(p.Width(), c.want_w);
    EXPECT_EQ(p.Height(), c.want_h);
    TLeadGraphic back;
    back.LoadFromBuffer(p.SaveToBuffer(".jpg", 80));
    EXPECT_EQ(back.Width(), c.want_w);
    EXPECT_EQ(back.BitsPerPixel() % 8, 0);
  }
  g.Resize(61, 17);
  EXPECT_EQ(g.Width(), 61);
  EXPECT_EQ(g.Height(), 17);
}

TEST(Pictures, DefectivePicturesRaise) {
  std::string jpeg = MakePicture(200, 200, ".jpg");
  const std::string cases[] = {"", "not a picture at all", jpeg.substr(0, jpeg.size() / 2),
                               std::string("\x89PNG\r\n\x1a\n", 8) + "garbage"};
  for (const auto& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    // Raises when loading, or at the latest when the picture is used.
    EXPECT_THROW(
        {
          TLeadGraphic g;
          g.LoadFromBuffer(bytes);
          g.Reduce(80, 80);
          g.SaveToBuffer(".jpg");
        },
        PictureError);
  }
  for (const std::string& not_a_picture : {std::string(), std::string("not a picture at all")}) {
    TLeadGraphic g;
    EXPECT_THROW(g.LoadFromBuffer(not_a_picture), PictureError);
    EXPECT_FALSE(g.Loaded());
  }
  TLeadGraphic g;
  EXPECT_THROW(g.Width(), PictureError);
  EXPECT_THROW(g.LoadFromFile("/nonexistent/picture.jpg"), PictureError);
  g.LoadFromBuffer(jpeg);
  EXPECT_THROW(g.SaveToBuffer(".exe"), PictureError);
}

// A PNG whose header announces width x height pixels (the image data is a stub): what a
// decompression bomb looks like to a loader that reads the header first.
std::string PngHeaderOnly(uint32_t width, uint32_t height) {
  auto crc32 = [](std::string_view bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  auto chunk = [&](std::string_view type, const std::string& data) {
    std::string typed = std::string(type) + data;
    return be32(static_cast<uint32_t>(data.size())) + typed + be32(crc32(typed));
  };
  std::string ihdr = be32(width) + be32(height) + std::string("\x08\x00\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
         chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", "");
}

TEST(Pictures, OnlyTheFiveKindsAreDecodedAndHugePicturesAreRefused) {
  struct Case {
    const char* ext;
    bool loads;
  };
  for (const Case& c : {Case{".jpg", true}, Case{".png", true}, Case{".webp", true},
                        Case{".tif", true}, Case{".gif", true}, Case{".avif", false}}) {
    SCOPED_TRACE(c.ext);
    const std::string bytes = MakePicture(64, 48, c.ext);
    ASSERT_FALSE(bytes.empty());
    TLeadGraphic g;
    if (c.loads) {
      g.LoadFromBuffer(bytes);
      g.Reduce(32, 32);
      EXPECT_EQ(g.Width(), 32);
    } else {
      EXPECT_THROW(g.LoadFromBuffer(bytes), PictureError);
    }
  }
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)";
  TLeadGraphic g;
  EXPECT_THROW(g.LoadFromBuffer(svg), PictureError);
  // 400 megapixels announced: refused from the header, before any pixel is decoded.
  try {
    g.LoadFromBuffer(PngHeaderOnly(20000, 20000));
    ADD_FAILURE() << "a 400-megapixel picture was accepted";
  } catch (const PictureError& e) {
    EXPECT_STREQ(e.what(), "picture too large");
  }
  EXPECT_NO_THROW(g.LoadFromBuffer(PngHeaderOnly(100, 100)));  // the same stub of a sane size
}

// A file is read while it is decoded; links, pipes, files too large and other kinds are refused.
TEST(Pictures, RegularFilesOnly) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vela-pictures-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  write("a.jpg", MakePicture(400, 300, ".jpg"));
  write("b.png", MakePicture(40, 30, ".png"));
  write("c.jpg", "kein Bild");
  write(
      "d.svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"><rect width="9" height="9"/></svg>)");
  std::filesystem::create_symlink(dir / "a.jpg", dir / "link.jpg");
  ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
  TLeadGraphic g;
  g.LoadFromRegularFile(dir / "a.jpg", 1 << 20);
  g.Reduce(80, 80);
  EXPECT_EQ(g.Width(), 80);
  EXPECT_EQ(g.Height(), 60);
  EXPECT_NO_THROW(g.SaveToBuffer(".jpg", 85));
  g.LoadFromRegularFile(dir / "b.png", 1 << 20);
  EXPECT_EQ(g.Width(), 40);
  for (const char* bad : {"c.jpg", "d.svg", "link.jpg", "pipe.jpg", "fehlt.jpg"}) {
    EXPECT_THROW(g.LoadFromRegularFile(dir / bad, 1 << 20), PictureError) << bad;
  }
  EXPECT_THROW(g.LoadFromRegularFile(dir / "a.jpg", 100), PictureError);
  std::filesystem::remove_all(dir);
}

TEST(Pictures, PictureFileKindsByExtension) {
  for (const char* name :
       {"a.jpg", "B.JPEG", "c.Png", "d.webp", "e.tif", "f.TIFF", "g.gif", "h.bmp"})
    EXPECT_TRUE(IsPictureFileName(name)) << name;
  for (const char* name : {"a.txt", "jpg", "a.jpg.part", "a", ".erl", "x.heic"})
    EXPECT_FALSE(IsPictureFileName(name)) << name;
}

}  // namespace
}  // namespace vela::host
