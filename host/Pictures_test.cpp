#include "host/Pictures.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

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

}  // namespace
}  // namespace vela::host
