#include "platform/Dialogs.h"

namespace vela::platform {

namespace {

const char* TypeName(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "warning";
    case TMsgDlgType::mtError:
      return "error";
    case TMsgDlgType::mtConfirmation:
      return "confirmation";
    case TMsgDlgType::mtInformation:
      break;
  }
  return "information";
}

}  // namespace

// ---- message box ----

TMessageForm::TMessageForm(const std::string& caption, const std::string& text, TMsgDlgType type)
    : TForm("frmMessage", caption), type_(type) {
  lblText.SetCaption(text);
  pnlButtons.SetLayout(TLayout::Row);
  const bool confirm = type == TMsgDlgType::mtConfirmation;
  btnOk.SetVisible(!confirm);
  btnJa.SetVisible(confirm);
  btnNein.SetVisible(confirm);
  btnOk.SetDefault(true);
  btnOk.SetCancel(true);
  btnJa.SetDefault(true);
  btnNein.SetCancel(true);
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnJa.OnClick = [this] { SetModalResult(TModalResult::mrYes); };
  btnNein.OnClick = [this] { SetModalResult(TModalResult::mrNo); };
}

void TMessageForm::WriteState(Json& out) const {
  TForm::WriteState(out);
  out["dialogType"] = TypeName(type_);
}

TModalResult MessageDlg(const std::string& caption, const std::string& text, TMsgDlgType type) {
  TMessageForm form(caption, text, type);
  return form.ShowModal();
}

// ---- progress dialog ----

TProgressForm::TProgressForm() : TForm("ProgressDialog", "Verarbeitung") {
  grdWerte.SetSize(2, 0);
  grdWerte.SetFixedRows(0);
  pnlButtons.SetLayout(TLayout::Row);
  btnAbbrechen.SetCancel(true);
  btnAbbrechen.OnClick = [this] { cancelled_ = true; };
}

int TProgressForm::RowOf(const std::string& name) {
  auto it = rows_.find(name);
  if (it != rows_.end()) return it->second;
  const int row = grdWerte.RowCount();
  grdWerte.SetSize(2, row + 1);
  grdWerte.SetCell(0, row, name);
  rows_.emplace(name, row);
  return row;
}

void TProgressForm::SetValue(const std::string& name, const std::string& text) {
  grdWerte.SetCell(1, RowOf(name), text);
}

std::string TProgressForm::Value(const std::string& name) const {
  auto it = rows_.find(name);
  return it == rows_.end() ? std::string() : grdWerte.Cell(1, it->second);
}

// ---- version dialog ----

TVersionForm::TVersionForm(const std::string& program_name, const std::string& version)
    : TForm("frmVersion", "Version") {
  lblProgramm.SetCaption(program_name);
  lblVersion.SetCaption("Version " + version);
  btnOk.SetDefault(true);
  btnOk.SetCancel(true);
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
}

void ShowVersionDialog(const std::string& program_name, const std::string& version) {
  TVersionForm form(program_name, version);
  form.ShowModal();
}

// ---- name choice ----

TChooseNameForm::TChooseNameForm(const std::string& caption, const std::vector<std::string>& names,
                                 bool editable, const std::string& current)
    : TForm("frmNamensauswahl", caption), names_(names), editable_(editable) {
  std::vector<std::string> shown;
  for (const std::string& n : names_) shown.push_back(n.empty() ? "(Standard)" : n);
  lbNamen.SetItems(std::move(shown));
  lbNamen.SetGrow(true);
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == current) lbNamen.SetItemIndex(static_cast<int>(i));
  }
  edName.SetVisible(editable_);
  edName.SetCaption("Name");
  edName.SetText(current);
  lbNamen.OnClick = [this] {
    if (editable_ && lbNamen.ItemIndex() >= 0) edName.SetText(names_[lbNamen.ItemIndex()]);
  };
  lbNamen.OnDblClick = [this] { SetModalResult(TModalResult::mrOk); };
  pnlButtons.SetLayout(TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::optional<std::string> TChooseNameForm::Chosen() const {
  if (editable_) return edName.Text();
  const int i = lbNamen.ItemIndex();
  if (i < 0 || i >= static_cast<int>(names_.size())) return std::nullopt;
  return names_[i];
}

std::optional<std::string> ChooseName(const std::string& caption,
                                      const std::vector<std::string>& names, bool editable,
                                      const std::string& current) {
  TChooseNameForm form(caption, names, editable, current);
  if (form.ShowModal() != TModalResult::mrOk) return std::nullopt;
  return form.Chosen();
}

// ---- period dialog ----

TPeriodForm::TPeriodForm() : TForm("frmZeitraum", "Zeitraum") {
  pnlButtons.SetLayout(TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

void TPeriodForm::btnOkClick() {
  const std::string& von = edVon.Text();
  const std::string& bis = edBis.Text();
  if (require_both_ && (von.empty() || bis.empty())) {
    lblHinweis.SetCaption("Bitte Anfangs- und Enddatum angeben.");
    return;
  }
  // Both are YYYY-MM-DD, so the text order is the date order.
  if (!von.empty() && !bis.empty() && bis < von) {
    lblHinweis.SetCaption("Das Enddatum liegt vor dem Anfangsdatum.");
    return;
  }
  lblHinweis.SetCaption("");
  SetModalResult(TModalResult::mrOk);
}

}  // namespace vela::platform
