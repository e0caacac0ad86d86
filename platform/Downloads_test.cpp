/*
 * Checks that offered files are found only under their exact random id. Checks that the ASCII
 * fallback name keeps plain characters and replaces the rest, and that a link writes its id and
 * name into its state.
 */
#include "platform/Downloads.h"

#include <gtest/gtest.h>

#include <regex>

namespace vela::platform {
namespace {

TEST(DownloadsTest, OfferedFilesAreFoundOnlyByTheirRandomId) {
  TDownloadTable table;
  const std::string a = table.Offer("/srv/export/Quotaplan_HW2025.xlsx");
  const std::string b = table.Offer("/srv/export/andere.xlsx");
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{32}"))) << a;
  EXPECT_NE(a, b);
  // The same file offered again keeps its id.
  EXPECT_EQ(table.Offer("/srv/export/Quotaplan_HW2025.xlsx"), a);

  const std::optional<TDownload> d = table.Find(a);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->path, "/srv/export/Quotaplan_HW2025.xlsx");
  EXPECT_EQ(d->file_name, "Quotaplan_HW2025.xlsx");
  // Near misses of the id, the path and the bare file name all find nothing.
  for (const std::string& other :
       {std::string(), a.substr(1), a + "0", std::string("/srv/export/andere.xlsx"),
        std::string("andere.xlsx"), std::string(32, '0')}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(table.Find(other));
  }
}

TEST(DownloadsTest, AsciiFileNamesKeepOnlyPlainCharacters) {
  const struct {
    const char* name;
    const char* ascii;
  } cases[] = {
      {"Quotaplan_HW2025_20251013_101500.xlsx", "Quotaplan_HW2025_20251013_101500.xlsx"},
      {"Größe \"1\";x.xlsx", "Gr____e__1__x.xlsx"},
      {"a\r\nContent-Type: x", "a__Content-Type__x"},
      {"..hidden", "hidden"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"", "download"},
      {"...", "download"},
  };
  // Each byte counts alone: ö and ß are two UTF-8 bytes each, so "Größe" becomes "Gr____e". In
  // "../../etc/passwd" the slashes become "_" and only the leading ".." is dropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AsciiFileName(c.name), c.ascii);
  }
  EXPECT_EQ(AsciiFileName(std::string(300, 'x')).size(), 120u);
}

TEST(DownloadsTest, LinkShowsTheFileUnderItsId) {
  TApplication app;
  TForm form{"frmLink", "Link"};
  TDownloadLink link{&form, "lnkDatei"};
  Json before;
  link.Serialize(before);
  EXPECT_FALSE(before.contains("download"));
  link.SetFile("/srv/export/Quotaplan_HW2025.xlsx");
  Json state;
  link.Serialize(state);
  EXPECT_EQ(state["kind"], "download");
  EXPECT_EQ(state["caption"], "Quotaplan_HW2025.xlsx");
  EXPECT_EQ(state["fileName"], "Quotaplan_HW2025.xlsx");
  EXPECT_EQ(state["download"], link.Id());
  // The link offers through the process's table, not a table of its own.
  ASSERT_TRUE(Downloads().Find(link.Id()));
  EXPECT_EQ(Downloads().Find(link.Id())->path, "/srv/export/Quotaplan_HW2025.xlsx");
}

}  // namespace
}  // namespace vela::platform
