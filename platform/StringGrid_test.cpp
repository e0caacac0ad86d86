/*
 * Tests how a string grid handles events from the client. Cell edits are taken only in editable
 * columns of body rows, and header clicks only for valid column numbers. Edit requests sent to the
 * client carry a sequence number, so asking for the same cell again is still a new request.
 */
#include <gtest/gtest.h>

#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::platform {
namespace {

class GridTest : public ::testing::Test {
 protected:
  // Builds a 3 by 3 grid whose row 0 holds the headers and whose column 0 is read-only; both
  // events are recorded for the tests to check.
  GridTest() {
    grid.SetEditable(true);
    grid.SetSize(3, 3);
    grid.SetCell(0, 0, "Nr");
    grid.SetCell(1, 0, "Name");
    grid.SetCell(2, 0, "Wert");
    grid.SetColumnEditable(0, false);
    grid.OnHeaderClick = [this](int col) { headers.push_back(col); };
    grid.OnEdit = [this] { ++edits; };
  }
  Json State() const {
    Json out;
    grid.Serialize(out);
    return out;
  }

  TApplication app;
  TForm form{"frmGrid", "Grid"};
  TStringGrid grid{&form, "grid"};
  std::vector<int> headers;
  int edits = 0;
};

TEST_F(GridTest, EditsReachOnlyEditableColumnsOfBodyRows) {
  struct Case {
    const char* what;
    Json value;
    bool taken;
  } cases[] = {
      {"editable column", Json{{"row", 1}, {"col", 2}, {"value", "7"}}, true},
      {"second editable column", Json{{"row", 2}, {"col", 1}, {"value", "B"}}, true},
      {"read-only column", Json{{"row", 1}, {"col", 0}, {"value", "9"}}, false},
      {"header row", Json{{"row", 0}, {"col", 2}, {"value", "x"}}, false},
      {"beyond the last column", Json{{"row", 1}, {"col", 3}, {"value", "x"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = edits;
    // Cell takes the column before the row, the reverse of the event's field order.
    const int row = c.value["row"].get<int>(), col = c.value["col"].get<int>();
    const std::string old = grid.Cell(col, row);
    grid.Dispatch("edit", c.value);
    EXPECT_EQ(edits, before + (c.taken ? 1 : 0));
    EXPECT_EQ(grid.Cell(col, row), c.taken ? c.value["value"].get<std::string>() : old);
  }
  // Read-only columns are listed in the serialized state. Setting column 0 editable twice must
  // remove the key entirely, not leave an empty list.
  EXPECT_EQ(State()["readOnlyCols"], Json::array({0}));
  grid.SetColumnEditable(0, true);
  grid.SetColumnEditable(0, true);
  EXPECT_FALSE(State().contains("readOnlyCols"));
  grid.Dispatch("edit", Json{{"row", 1}, {"col", 0}, {"value", "9"}});
  EXPECT_EQ(grid.Cell(0, 1), "9");
}

TEST_F(GridTest, HeaderClicksNameTheirColumnAndEditRequestsAreNumbered) {
  // Only 2 and 0 are taken: 3 is past the last column, -1 is negative, and a string or a fraction
  // is not an integer column.
  for (const Json& v : {Json(2), Json(0), Json(3), Json(-1), Json("1"), Json(1.5)}) {
    grid.Dispatch("header", v);
  }
  EXPECT_EQ(headers, (std::vector<int>{2, 0}));

  EXPECT_FALSE(State().contains("editCell"));
  grid.EditCell(2, 1);
  EXPECT_EQ(State()["editCell"], (Json{{"col", 2}, {"row", 1}, {"seq", 1}}));
  EXPECT_EQ(grid.Row(), 1);
  // Read-only columns, header rows and cells outside the grid are not edited.
  grid.EditCell(0, 2);
  grid.EditCell(2, 0);
  grid.EditCell(2, 3);
  // seq counts only requests that were taken, so the three refused ones leave it at 1, and the
  // repeat below raises it to 2.
  EXPECT_EQ(State()["editCell"]["seq"], 1);
  grid.EditCell(2, 1);
  EXPECT_EQ(State()["editCell"], (Json{{"col", 2}, {"row", 1}, {"seq", 2}}));
}

}  // namespace
}  // namespace vela::platform
