// The control kinds of the form toolkit. Each holds its state, names its kind for the page and
// turns the display's events into state changes and handler calls. Handlers run only for user
// actions from the display (or posted clicks), never when the program sets a value itself.
//
//   TEdit edDatei{&spnlHintergrund, "edDatei"};
//   edDatei.SetText("artstamm.mde");
//   edDatei.OnChange = [this] { Aktivitaet_Knoepfe(); };
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Forms.h"

namespace vela::platform {

// A container: its caption, when set, is drawn as the group's heading.
class TPanel : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "panel"; }
  TLayout Layout() const { return layout_; }
  void SetLayout(TLayout layout) { layout_ = layout; }

 protected:
  void WriteState(Json& out) const override;

 private:
  TLayout layout_ = TLayout::Column;
};

class TLabel : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "label"; }
};

class TButton : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "button"; }
  // Runs OnClick as a user's click would (does nothing while disabled).
  void Click();
  // Enter on the form clicks the default button; Escape the cancel button.
  bool IsDefault() const { return default_; }
  void SetDefault(bool on) { default_ = on; }
  bool IsCancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }
  TNotifyEvent OnClick;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  bool default_ = false;
  bool cancel_ = false;
};

// Event "check" with a Boolean value.
class TCheckBox : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "checkbox"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool on) { checked_ = on; }
  TNotifyEvent OnClick;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  bool checked_ = false;
};

// A radio button; checking it unchecks the radio buttons beside it (same parent).
class TRadioButton : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "radio"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool on);
  TNotifyEvent OnClick;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  bool checked_ = false;
};

// A base for the controls that show a list of texts with one selected item (-1: none).
class TItemsControl : public TControl {
 public:
  using TControl::TControl;
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  void AddItem(std::string item) { items_.push_back(std::move(item)); }
  void ClearItems();
  int ItemIndex() const { return item_index_; }
  // Out-of-range values select nothing.
  void SetItemIndex(int index);
  // Event "select" with the index.
  TNotifyEvent OnClick;

 protected:
  void WriteState(Json& out) const override;
  // Sets the selection from a display value; false when it was not a usable index.
  bool SelectFromDisplay(const Json& value);
  std::vector<std::string> items_;
  int item_index_ = -1;
};

// A group of radio buttons drawn from its items.
class TRadioGroup : public TItemsControl {
 public:
  using TItemsControl::TItemsControl;
  const char* Kind() const override { return "radiogroup"; }
  void Dispatch(std::string_view event, const Json& value) override;
};

// Events "select" (index) and "dblclick" (index).
class TListBox : public TItemsControl {
 public:
  using TItemsControl::TItemsControl;
  const char* Kind() const override { return "listbox"; }
  TNotifyEvent OnDblClick;
  void Dispatch(std::string_view event, const Json& value) override;
};

// A list with a check mark per item and an owned object per item. Events "check"
// ({"index", "checked"}), "select" and "dblclick".
class TCheckListBox : public TItemsControl {
 public:
  using TItemsControl::TItemsControl;
  const char* Kind() const override { return "checklist"; }
  void AddItem(std::string caption, std::any object = {});
  void ClearItems();
  bool Checked(size_t index) const { return index < checked_.size() && checked_[index]; }
  void SetChecked(size_t index, bool on);
  // The object of an item; an empty std::any when out of range.
  const std::any& Object(size_t index) const;
  size_t Count() const { return items_.size(); }
  TNotifyEvent OnClickCheck;
  TNotifyEvent OnDblClick;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  std::vector<bool> checked_;
  std::vector<std::any> objects_;
};

// A drop-down list; with Editable the text may also be typed. Events "select" (index) and,
// when editable, "change" (text).
class TComboBox : public TItemsControl {
 public:
  using TItemsControl::TItemsControl;
  const char* Kind() const override { return "combo"; }
  bool Editable() const { return editable_; }
  void SetEditable(bool on) { editable_ = on; }
  // The typed text, or the selected item.
  std::string Text() const;
  void SetText(std::string text);
  TNotifyEvent OnChange;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  bool editable_ = false;
  std::string text_;
};

// A one-line text input. Event "change" with the text; "exit" when the field lost the focus
// (with the text the field held then, taken like a change first when it differs).
class TEdit : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "edit"; }
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on) { read_only_ = on; }
  // Largest number of characters the display lets the user type (0: no limit).
  void SetMaxLength(int n) { max_length_ = n; }
  TNotifyEvent OnChange;
  // The field lost the focus (the display reports it only when a handler is set).
  TNotifyEvent OnExit;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;
  std::string text_;

 private:
  bool read_only_ = false;
  int max_length_ = 0;
};

// A date input; the value is "YYYY-MM-DD" or "" for none. Event "change".
class TDateEdit : public TEdit {
 public:
  using TEdit::TEdit;
  const char* Kind() const override { return "date"; }
  void Dispatch(std::string_view event, const Json& value) override;
};

// A multi-line text input. Event "change" with the whole text.
class TMemo : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "memo"; }
  // The lines (a carriage return before a line feed is dropped).
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  // A read-only memo shows its text and takes no changes.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on) { read_only_ = on; }
  TNotifyEvent OnChange;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  std::string text_;
  bool read_only_ = false;
};

// Rows of a check box, a caption and, for the rows that have one, a choice from a list shared
// by all rows (-1: none chosen). Each row may own an object. Events "check" ({"index",
// "checked"}) and "choose" ({"index", "choice"}); OnCheck and OnChoose receive the row.
//
//   vtBemerkungen.SetChoices({"Text", "RTF", "HTML"});
//   vtBemerkungen.AddRow("Artikelbemerkung", true, 1);
//   vtBemerkungen.OnCheck = [this](size_t row) { ... };
class TCheckRowList : public TControl {
 public:
  struct Row {
    std::string caption;
    bool checked = false;
    bool has_choice = false;
    int choice = -1;
    std::any object;
  };
  using TControl::TControl;
  const char* Kind() const override { return "rowlist"; }
  const std::vector<std::string>& Choices() const { return choices_; }
  void SetChoices(std::vector<std::string> choices) { choices_ = std::move(choices); }
  // Adds a row; has_choice gives it the choice list, choice is its initial entry.
  Row& AddRow(std::string caption, bool has_choice = false, int choice = -1, std::any object = {});
  void ClearRows() { rows_.clear(); }
  size_t Count() const { return rows_.size(); }
  Row& At(size_t index) { return rows_.at(index); }
  const Row& At(size_t index) const { return rows_.at(index); }
  std::function<void(size_t row)> OnCheck;
  std::function<void(size_t row)> OnChoose;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  std::vector<std::string> choices_;
  std::vector<Row> rows_;
};

// One page of a page control; a container.
class TTabSheet : public TPanel {
 public:
  using TPanel::TPanel;
  const char* Kind() const override { return "tabsheet"; }
};

// Pages (its TTabSheet children); only the active one is drawn. Event "select" (page index).
class TPageControl : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "pages"; }
  int ActivePageIndex() const { return active_; }
  void SetActivePageIndex(int index) { active_ = index; }
  TNotifyEvent OnChange;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  int active_ = 0;
};

// A table of texts with fixed header rows; cells of non-fixed rows may be editable, column by
// column. Events "select" (row), "edit" ({"row", "col", "value"}) and "header" (the column whose
// header was clicked).
class TStringGrid : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "grid"; }
  void SetSize(int cols, int rows);
  int ColCount() const { return cols_; }
  int RowCount() const { return static_cast<int>(cells_.size()); }
  int FixedRows() const { return fixed_rows_; }
  void SetFixedRows(int n) { fixed_rows_ = n; }
  // Out-of-range cells read as "" and ignore writes.
  std::string Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);
  int Row() const { return row_; }
  void SetRow(int row) { row_ = row; }
  bool Editable() const { return editable_; }
  void SetEditable(bool on) { editable_ = on; }
  // Whether the column's cells take edits when the grid is editable (every column by default).
  bool ColumnEditable(int col) const;
  void SetColumnEditable(int col, bool on);
  // Asks the display to start editing the cell: it focuses the cell with its text selected.
  void EditCell(int col, int row);
  TNotifyEvent OnSelectCell;
  TNotifyEvent OnEdit;
  std::function<void(int col)> OnHeaderClick;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  int cols_ = 0;
  int fixed_rows_ = 1;
  int row_ = -1;
  bool editable_ = false;
  std::vector<int> read_only_cols_;  // sorted
  struct EditRequest {
    int col = -1, row = -1;
    int64_t seq = 0;  // a new number per request, so that the display takes each once
  } edit_request_;
  std::vector<std::vector<std::string>> cells_;
};

// How far a task has come: position of max. With max 0 the total is not known and the display
// draws no bar.
class TProgressBar : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "progressbar"; }
  int64_t Position() const { return position_; }
  int64_t Max() const { return max_; }
  // Position is kept within 0 and max.
  void SetProgress(int64_t position, int64_t max);

 protected:
  void WriteState(Json& out) const override;

 private:
  int64_t position_ = 0;
  int64_t max_ = 0;
};

// A tree of texts with optional check marks. Nodes are addressed by their id. Events "select"
// (id), "check" ({"id", "checked"}) and "expand" ({"id", "expanded"}).
class TTreeView : public TControl {
 public:
  struct Node {
    int id = 0;
    int parent = -1;
    std::string text;
    bool checked = false;
    bool expanded = false;
    std::any object;
  };
  using TControl::TControl;
  const char* Kind() const override { return "tree"; }
  // Adds a node under parent (-1: a root) and returns its id.
  int AddNode(int parent, std::string text, std::any object = {});
  void ClearNodes();
  const std::vector<Node>& Nodes() const { return nodes_; }
  Node* FindNode(int id);
  int Selected() const { return selected_; }
  void SetSelected(int id) { selected_ = id; }
  bool CheckBoxes() const { return check_boxes_; }
  void SetCheckBoxes(bool on) { check_boxes_ = on; }
  TNotifyEvent OnChange;
  TNotifyEvent OnCheck;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  std::vector<Node> nodes_;
  int selected_ = -1;
  bool check_boxes_ = false;
};

// A bar of buttons, each with a name, caption, visibility and enabled state. Event "click" with
// the button's index; OnButtonClick receives the index and the name.
class TButtonBar : public TControl {
 public:
  struct Entry {
    std::string name;
    std::string caption;
    bool visible = true;
    bool enabled = true;
  };
  using TControl::TControl;
  const char* Kind() const override { return "buttonbar"; }
  size_t Count() const { return entries_.size(); }
  Entry& At(size_t index) { return entries_.at(index); }
  const Entry& At(size_t index) const { return entries_.at(index); }
  const std::vector<Entry>& Entries() const { return entries_; }
  // Inserts at index (clamped to the end) and returns the new entry.
  Entry& Insert(size_t index, Entry entry);
  Entry& Add(Entry entry) { return Insert(entries_.size(), std::move(entry)); }
  void Delete(size_t index);
  // Brackets a series of changes (the display is only drawn between messages anyway).
  void BeginUpdate() { ++updating_; }
  void EndUpdate() {
    if (updating_ > 0) --updating_;
  }
  bool Updating() const { return updating_ > 0; }
  std::function<void(TButtonBar& sender, int button_index, const std::string& button_name)>
      OnButtonClick;
  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  std::vector<Entry> entries_;
  int updating_ = 0;
};

// A main menu and its items (items are children of the menu or of other items; an item whose
// caption is "-" is a separator). Event "click".
class TMainMenu : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "menu"; }
};

class TMenuItem : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "menuitem"; }
  void Click();
  TNotifyEvent OnClick;
  void Dispatch(std::string_view event, const Json& value) override;
};

// The icon in the notification area: it takes clicks while its window is disabled.
class TTrayIcon : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "tray"; }
  bool OutsideWindow() const override { return true; }
  TNotifyEvent OnClick;
  void Dispatch(std::string_view event, const Json& value) override;
};

// An action: one command with an enabled state that the buttons and menu items linked to it
// share; their clicks execute it.
class TAction {
 public:
  explicit TAction(std::string name, std::string caption = {})
      : name_(std::move(name)), caption_(std::move(caption)) {}
  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) {
    enabled_ = on;
    for (TControl* c : linked_) c->SetEnabled(on);
  }
  // Runs OnExecute when enabled.
  void Execute() {
    if (enabled_ && OnExecute) OnExecute();
  }
  // Links a button or menu item: it takes the action's state, and its click executes it.
  template <class C>
  void Link(C& control) {
    linked_.push_back(&control);
    control.SetEnabled(enabled_);
    if (control.Caption().empty()) control.SetCaption(caption_);
    control.OnClick = [this] { Execute(); };
  }
  TNotifyEvent OnExecute;

 private:
  std::string name_;
  std::string caption_;
  bool enabled_ = true;
  std::vector<TControl*> linked_;
};

}  // namespace vela::platform
