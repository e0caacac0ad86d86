/*
 * Implements the toolkit's controls. Each Dispatch matches an event name, applies the display's
 * JSON value only when it is well typed and in range, updates the control's state and then fires
 * the matching handler. WriteState puts that state into the JSON object sent back for drawing. The
 * helpers IntOf, BoolOf and TextOf return nullopt for a missing key, a wrong type or an
 * out-of-range integer, which is how most events with bad values are dropped. The item lists share
 * their selection logic through TItemsControl, where -1 means nothing is selected.
 */
#include "platform/Controls.h"

#include <algorithm>
#include <optional>

namespace vela::platform {

namespace {

// An integer from the display: the value itself or its member key.
std::optional<int> IntOf(const Json& value, const char* key = nullptr) {
  // Points at the value itself, or at its member when a key is given; the contains check keeps the
  // const lookup below from reading a missing key.
  const Json* v = &value;
  if (key) {
    if (!value.is_object() || !value.contains(key)) return std::nullopt;
    v = &value[key];
  }
  if (!v->is_number_integer()) return std::nullopt;
  const auto n = v->get<int64_t>();
  // Accepts -1 (no selection) up to one billion before the narrowing cast, so 5000000000 or -2
  // yield nullopt.
  if (n < -1 || n > 1'000'000'000) return std::nullopt;
  return static_cast<int>(n);
}

// Same lookup as IntOf, but only a JSON Boolean counts; 1 or "true" yield nullopt.
std::optional<bool> BoolOf(const Json& value, const char* key = nullptr) {
  const Json* v = &value;
  if (key) {
    if (!value.is_object() || !value.contains(key)) return std::nullopt;
    v = &value[key];
  }
  if (!v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::string> TextOf(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// An unassigned event is a no-op rather than a call on an empty function.
void Fire(const TNotifyEvent& e) {
  if (e) e();
}

}  // namespace

void TPanel::WriteState(Json& out) const {
  out["layout"] = layout_ == TLayout::Row ? "row" : "column";
}

// ---- buttons and check boxes ----

void TButton::Click() {
  // While Enabled() is false, display clicks and programmatic Click calls are both ignored.
  if (Enabled()) Fire(OnClick);
}

void TButton::Dispatch(std::string_view event, const Json&) {
  if (event == "click") Click();
}

void TButton::WriteState(Json& out) const {
  // The flags are written only when set, so a plain button adds no keys.
  if (default_) out["default"] = true;
  if (cancel_) out["cancel"] = true;
}

void TCheckBox::Dispatch(std::string_view event, const Json& value) {
  if (event != "check") return;
  const std::optional<bool> on = BoolOf(value);
  if (!on) return;
  // The state changes before OnClick runs, so the handler reads the new value.
  checked_ = *on;
  Fire(OnClick);
}

void TCheckBox::WriteState(Json& out) const {
  out["checked"] = checked_;
}

// Unchecking touches only this button. Checking clears every other TRadioButton under the same
// parent; siblings of other kinds fail the dynamic_cast and are skipped.
void TRadioButton::SetChecked(bool on) {
  checked_ = on;
  if (!on || !Parent()) return;
  for (TControl* sibling : Parent()->Children()) {
    if (auto* r = dynamic_cast<TRadioButton*>(sibling); r && r != this) r->checked_ = false;
  }
}

void TRadioButton::Dispatch(std::string_view event, const Json&) {
  // Both events can only check the button, so the display never unchecks a radio button.
  if (event != "check" && event != "click") return;
  SetChecked(true);
  Fire(OnClick);
}

void TRadioButton::WriteState(Json& out) const {
  out["checked"] = checked_;
}

// ---- item lists ----

void TItemsControl::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // Keeps the selection when it still fits: index 3 survives a five-item list but becomes -1 for a
  // three-item one.
  if (item_index_ >= static_cast<int>(items_.size())) item_index_ = -1;
}

void TItemsControl::ClearItems() {
  items_.clear();
  item_index_ = -1;
}

void TItemsControl::SetItemIndex(int index) {
  // Any index outside 0..size-1, such as -2 or size, clears the selection.
  item_index_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
}

bool TItemsControl::SelectFromDisplay(const Json& value) {
  // IntOf already refuses values below -1, so -1 passes and clears the selection; only an index at
  // or past the end is refused.
  const std::optional<int> i = IntOf(value);
  if (!i || *i >= static_cast<int>(items_.size())) return false;
  item_index_ = *i;
  return true;
}

void TItemsControl::WriteState(Json& out) const {
  out["items"] = items_;
  out["itemIndex"] = item_index_;
}

void TRadioGroup::Dispatch(std::string_view event, const Json& value) {
  // OnClick fires even when the display sent -1 and the selection was cleared.
  if (event == "select" && SelectFromDisplay(value)) Fire(OnClick);
}

void TListBox::Dispatch(std::string_view event, const Json& value) {
  if (event == "select") {
    if (SelectFromDisplay(value)) Fire(OnClick);
  } else if (event == "dblclick") {
    // A double click also moves the selection, but OnDblClick runs only when an item ends up
    // selected.
    if (SelectFromDisplay(value) && item_index_ >= 0) Fire(OnDblClick);
  }
}

// Grows the three vectors together so one index addresses caption, mark and object; the base
// AddItem would add only the caption.
void TCheckListBox::AddItem(std::string caption, std::any object) {
  items_.push_back(std::move(caption));
  checked_.push_back(false);
  objects_.push_back(std::move(object));
}

void TCheckListBox::ClearItems() {
  // The base call leaves the marks and objects, so they are cleared here as well.
  TItemsControl::ClearItems();
  checked_.clear();
  objects_.clear();
}

void TCheckListBox::SetChecked(size_t index, bool on) {
  if (index < checked_.size()) checked_[index] = on;
}

const std::any& TCheckListBox::Object(size_t index) const {
  // A static empty value gives a reference that stays valid when returned for an out-of-range
  // index.
  static const std::any none;
  return index < objects_.size() ? objects_[index] : none;
}

void TCheckListBox::Dispatch(std::string_view event, const Json& value) {
  if (event == "check") {
    const std::optional<int> i = IntOf(value, "index");
    const std::optional<bool> on = BoolOf(value, "checked");
    // -1 passes IntOf but names no item, so it is refused here along with indices past the end.
    if (!i || !on || *i < 0 || *i >= static_cast<int>(items_.size())) return;
    item_index_ = *i;
    // checked_ can be shorter than items_ when items came through SetItems, so it is padded with
    // false before the write.
    if (checked_.size() < items_.size()) checked_.resize(items_.size());
    checked_[*i] = *on;
    Fire(OnClickCheck);
  } else if (event == "select") {
    if (SelectFromDisplay(value)) Fire(OnClick);
  } else if (event == "dblclick") {
    if (SelectFromDisplay(value) && item_index_ >= 0) Fire(OnDblClick);
  }
}

void TCheckListBox::WriteState(Json& out) const {
  TItemsControl::WriteState(out);
  Json c = Json::array();
  for (bool b : checked_) c.push_back(b);
  out["checked"] = std::move(c);
}

std::string TComboBox::Text() const {
  // An editable combo reports what was typed; otherwise text_ is ignored and the selected item, or
  // "" with no selection, is the text.
  if (editable_) return text_;
  return item_index_ >= 0 ? items_[item_index_] : std::string();
}

void TComboBox::SetText(std::string text) {
  // Selects the first item equal to the text, or clears the selection when none matches; the text
  // is stored either way.
  const auto it = std::find(items_.begin(), items_.end(), text);
  item_index_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  text_ = std::move(text);
}

void TComboBox::Dispatch(std::string_view event, const Json& value) {
  if (event == "select") {
    if (!SelectFromDisplay(value)) return;
    // A selection of -1 leaves the previous text_ in place.
    if (item_index_ >= 0) text_ = items_[item_index_];
    Fire(OnClick);
    Fire(OnChange);
  } else if (event == "change" && editable_) {
    if (std::optional<std::string> t = TextOf(value)) {
      SetText(std::move(*t));
      Fire(OnChange);
    }
  }
}

void TComboBox::WriteState(Json& out) const {
  TItemsControl::WriteState(out);
  out["editable"] = editable_;
  out["text"] = Text();
}

// ---- text inputs ----

void TEdit::Dispatch(std::string_view event, const Json& value) {
  if (event == "exit") {
    // The field's last text arrives with the exit, so a change the display had not sent yet is
    // not lost; a read-only field only reports the exit.
    std::optional<std::string> t = TextOf(value);
    // Equal text fires no OnChange; OnExit below runs even when the value is not a string.
    if (t && !read_only_ && *t != text_) {
      text_ = std::move(*t);
      Fire(OnChange);
    }
    Fire(OnExit);
    return;
  }
  if (event != "change" || read_only_) return;
  if (std::optional<std::string> t = TextOf(value)) {
    text_ = std::move(*t);
    Fire(OnChange);
  }
}

void TEdit::WriteState(Json& out) const {
  out["text"] = text_;
  // The display reports exits only when OnExit is set, so this flag follows the handler.
  if (OnExit) out["exit"] = true;
  if (read_only_) out["readOnly"] = true;
  // Zero or a negative length sends no limit.
  if (max_length_ > 0) out["maxLength"] = max_length_;
}

void TDateEdit::Dispatch(std::string_view event, const Json& value) {
  if (event != "change") return;
  const std::optional<std::string> t = TextOf(value);
  // Only what a date input sends: "" or YYYY-MM-DD.
  if (!t) return;
  // Only the length, the dash positions and the character set are tested, so "9999-99-99" passes;
  // the date itself is not validated here.
  const bool well_formed = t->empty() || (t->size() == 10 && (*t)[4] == '-' && (*t)[7] == '-' &&
                                          std::all_of(t->begin(), t->end(), [](char c) {
                                            return (c >= '0' && c <= '9') || c == '-';
                                          }));
  // TEdit still ignores the change when the field is read-only.
  if (well_formed) TEdit::Dispatch(event, value);
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> lines;
  // Empty text has no lines, not one empty line.
  if (text_.empty()) return lines;
  // For "a\r\nb\n" the loop yields "a", "b" and "", and the final empty entry is dropped below,
  // giving two lines.
  size_t start = 0;
  for (;;) {
    const size_t nl = text_.find('\n', start);
    std::string line = text_.substr(start, nl == std::string::npos ? nl : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // A final line feed ends the last line; it starts no new one.
  if (!lines.empty() && lines.back().empty() && text_.back() == '\n') lines.pop_back();
  return lines;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
  // Joins with bare line feeds and adds none after the last line.
  text_.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text_ += '\n';
    text_ += lines[i];
  }
}

void TMemo::Dispatch(std::string_view event, const Json& value) {
  if (event != "change" || read_only_) return;
  if (std::optional<std::string> t = TextOf(value)) {
    text_ = std::move(*t);
    Fire(OnChange);
  }
}

void TMemo::WriteState(Json& out) const {
  out["text"] = text_;
  if (read_only_) out["readOnly"] = true;
}

// ---- pages, grid, tree ----

void TPageControl::Dispatch(std::string_view event, const Json& value) {
  if (event != "select") return;
  const std::optional<int> i = IntOf(value);
  // Only an index of an existing child is accepted, counting all children; -1 is refused.
  if (!i || *i < 0 || *i >= static_cast<int>(Children().size())) return;
  active_ = *i;
  // OnChange fires even when the active page is selected again.
  Fire(OnChange);
}

void TPageControl::WriteState(Json& out) const {
  out["activePage"] = active_;
}

void TStringGrid::SetSize(int cols, int rows) {
  // Negative sizes count as zero. Each row is padded with empty cells or cut to cols, and a
  // selected row that no longer exists becomes -1.
  cols_ = std::max(cols, 0);
  cells_.resize(std::max(rows, 0));
  for (auto& row : cells_) row.resize(cols_);
  if (row_ >= RowCount()) row_ = -1;
}

std::string TStringGrid::Cell(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= RowCount()) return {};
  return cells_[row][col];
}

void TStringGrid::SetCell(int col, int row, std::string text) {
  if (col < 0 || col >= cols_ || row < 0 || row >= RowCount()) return;
  cells_[row][col] = std::move(text);
}

void TStringGrid::Dispatch(std::string_view event, const Json& value) {
  if (event == "select") {
    const std::optional<int> r = IntOf(value);
    // Fixed header rows cannot be selected; with the default one fixed row, index 0 is refused.
    if (!r || *r < fixed_rows_ || *r >= RowCount()) return;
    row_ = *r;
    Fire(OnSelectCell);
  } else if (event == "header") {
    const std::optional<int> c = IntOf(value);
    if (!c || *c < 0 || *c >= cols_) return;
    // A header click changes no state; it only reports the column.
    if (OnHeaderClick) OnHeaderClick(*c);
  } else if (event == "edit" && editable_) {
    const std::optional<int> r = IntOf(value, "row");
    const std::optional<int> c = IntOf(value, "col");
    // Any failing check drops the edit silently, including a row inside the fixed header.
    if (!r || !c || *r < fixed_rows_ || *r >= RowCount() || *c < 0 || *c >= cols_) return;
    if (!ColumnEditable(*c)) return;
    // The contains check must come before the const lookup of "value".
    if (!value.contains("value") || !value["value"].is_string()) return;
    cells_[*r][*c] = value["value"].get<std::string>();
    // The edited row becomes the selected row before OnEdit runs.
    row_ = *r;
    Fire(OnEdit);
  }
}

bool TStringGrid::ColumnEditable(int col) const {
  // Relies on read_only_cols_ staying sorted, which SetColumnEditable keeps.
  return !std::binary_search(read_only_cols_.begin(), read_only_cols_.end(), col);
}

void TStringGrid::SetColumnEditable(int col, bool on) {
  // One search finds either the column or its sorted insert position, so it serves both the erase
  // and the insert, and repeated calls add no duplicates.
  const auto at = std::lower_bound(read_only_cols_.begin(), read_only_cols_.end(), col);
  const bool read_only = at != read_only_cols_.end() && *at == col;
  if (on && read_only) read_only_cols_.erase(at);
  if (!on && !read_only) read_only_cols_.insert(at, col);
}

void TStringGrid::EditCell(int col, int row) {
  // Requests are dropped under the same rules as edits from the display.
  if (!editable_ || !ColumnEditable(col) || col < 0 || col >= cols_ || row < fixed_rows_ ||
      row >= RowCount()) {
    return;
  }
  row_ = row;
  // Asking for the same cell twice still produces a new seq; WriteState sends a request only once
  // seq is above zero.
  edit_request_ = {col, row, edit_request_.seq + 1};
}

void TStringGrid::WriteState(Json& out) const {
  out["cells"] = cells_;
  out["fixedRows"] = fixed_rows_;
  out["row"] = row_;
  if (editable_) out["editable"] = true;
  // Read-only columns are sent only for an editable grid, since otherwise no column takes edits.
  if (editable_ && !read_only_cols_.empty()) out["readOnlyCols"] = read_only_cols_;
  if (edit_request_.seq > 0) {
    out["editCell"] = {
        {"col", edit_request_.col}, {"row", edit_request_.row}, {"seq", edit_request_.seq}};
  }
}

void TProgressBar::SetProgress(int64_t position, int64_t max) {
  // max_ is set first so the clamp's bounds are never reversed: SetProgress(150, 100) stores 100,
  // and SetProgress(5, -3) stores 0 of 0.
  max_ = std::max<int64_t>(max, 0);
  position_ = std::clamp<int64_t>(position, 0, max_);
}

void TProgressBar::WriteState(Json& out) const {
  out["position"] = position_;
  out["max"] = max_;
}

int TTreeView::AddNode(int parent, std::string text, std::any object) {
  // Ids are vector positions, so FindNode is only a range check; the parent id is stored
  // unchecked.
  const int id = static_cast<int>(nodes_.size());
  nodes_.push_back({id, parent, std::move(text), false, false, std::move(object)});
  return id;
}

void TTreeView::ClearNodes() {
  nodes_.clear();
  // Ids restart at 0 after clearing, so the selection is reset to name no stale node.
  selected_ = -1;
}

TTreeView::Node* TTreeView::FindNode(int id) {
  return id >= 0 && id < static_cast<int>(nodes_.size()) ? &nodes_[id] : nullptr;
}

void TTreeView::Dispatch(std::string_view event, const Json& value) {
  if (event == "select") {
    const std::optional<int> id = IntOf(value);
    // An unknown id, including -1, leaves the selection unchanged.
    if (!id || !FindNode(*id)) return;
    selected_ = *id;
    Fire(OnChange);
  } else if (event == "check" && check_boxes_) {
    const std::optional<int> id = IntOf(value, "id");
    const std::optional<bool> on = BoolOf(value, "checked");
    Node* n = id ? FindNode(*id) : nullptr;
    if (!n || !on) return;
    n->checked = *on;
    Fire(OnCheck);
  } else if (event == "expand") {
    const std::optional<int> id = IntOf(value, "id");
    const std::optional<bool> on = BoolOf(value, "expanded");
    Node* n = id ? FindNode(*id) : nullptr;
    // Expansion is only stored so the next WriteState keeps the display's state; no handler runs.
    if (n && on) n->expanded = *on;
  }
}

void TTreeView::WriteState(Json& out) const {
  Json nodes = Json::array();
  for (const Node& n : nodes_) {
    nodes.push_back({{"id", n.id},
                     {"parent", n.parent},
                     {"text", n.text},
                     {"checked", n.checked},
                     {"expanded", n.expanded}});
  }
  out["nodes"] = std::move(nodes);
  out["selected"] = selected_;
  out["checkBoxes"] = check_boxes_;
}

// ---- button bar, menu, tray ----

TButtonBar::Entry& TButtonBar::Insert(size_t index, Entry entry) {
  // An index past the end appends. The returned reference points into the vector and is
  // invalidated by later inserts or deletes.
  index = std::min(index, entries_.size());
  return *entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

void TButtonBar::Delete(size_t index) {
  if (index < entries_.size())
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TButtonBar::Dispatch(std::string_view event, const Json& value) {
  if (event != "click") return;
  const std::optional<int> i = IntOf(value);
  if (!i || *i < 0 || *i >= static_cast<int>(entries_.size())) return;
  const Entry& e = entries_[*i];
  // Hidden or disabled buttons ignore clicks.
  if (!e.visible || !e.enabled) return;
  // The handler may rebuild the bar: pass copies.
  const std::string name = e.name;
  if (OnButtonClick) OnButtonClick(*this, *i, name);
}

void TButtonBar::WriteState(Json& out) const {
  Json entries = Json::array();
  for (const Entry& e : entries_) {
    entries.push_back(
        {{"name", e.name}, {"caption", e.caption}, {"visible", e.visible}, {"enabled", e.enabled}});
  }
  out["entries"] = std::move(entries);
}

void TMenuItem::Click() {
  if (Enabled()) Fire(OnClick);
}

void TMenuItem::Dispatch(std::string_view event, const Json&) {
  if (event == "click") Click();
}

void TTrayIcon::Dispatch(std::string_view event, const Json&) {
  // Unlike buttons and menu items, the tray icon does not check Enabled() before firing.
  if (event == "click") Fire(OnClick);
}

// ---- row list ----

TCheckRowList::Row& TCheckRowList::AddRow(std::string caption, bool has_choice, int choice,
                                          std::any object) {
  Row r;
  r.caption = std::move(caption);
  r.has_choice = has_choice;
  // A row without a choice list holds -1 whatever choice was passed.
  r.choice = has_choice ? choice : -1;
  r.object = std::move(object);
  rows_.push_back(std::move(r));
  // The reference points into rows_ and is invalidated by the next AddRow or ClearRows.
  return rows_.back();
}

void TCheckRowList::Dispatch(std::string_view event, const Json& value) {
  // Both events carry the row in "index", so it is checked once before branching, and an event
  // without a valid index is dropped whatever its name.
  const std::optional<int> i = IntOf(value, "index");
  if (!i || *i < 0 || *i >= static_cast<int>(rows_.size())) return;
  Row& row = rows_[static_cast<size_t>(*i)];
  if (event == "check") {
    const std::optional<bool> on = BoolOf(value, "checked");
    if (!on) return;
    row.checked = *on;
    if (OnCheck) OnCheck(static_cast<size_t>(*i));
  } else if (event == "choose") {
    const std::optional<int> c = IntOf(value, "choice");
    // -1 passes IntOf but is refused here, so the display can only pick an entry of the shared
    // choices.
    if (!row.has_choice || !c || *c < 0 || *c >= static_cast<int>(choices_.size())) return;
    row.choice = *c;
    if (OnChoose) OnChoose(static_cast<size_t>(*i));
  }
}

void TCheckRowList::WriteState(Json& out) const {
  out["choices"] = choices_;
  Json rows = Json::array();
  for (const Row& r : rows_) {
    Json j{{"caption", r.caption}, {"checked", r.checked}};
    // Rows without a choice list send no choice key.
    if (r.has_choice) j["choice"] = r.choice;
    rows.push_back(std::move(j));
  }
  out["rows"] = std::move(rows);
}

}  // namespace vela::platform
