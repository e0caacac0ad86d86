/*
 * Selects which articles a terminal export writes, and reads their size runs and prices.
 * TArtikelAuswahl keeps two article readers. The pass reader is made in Beginnen and replaced
 * whenever the columns the rules ask for change. The key reader is created on first use by Oeffnen
 * or Finde and always reads the stock. Callers run Beginnen, then Weiter until false, asking
 * Gewaehlt and Artikel for each row; size runs are loaded once per id and addressed by index.
 * TPreisAuswahl collects an article's price rows, through the ordered follower or a ranged reader,
 * into one buffer that each read clears.
 */
#include "generators/terminals/ArtikelAuswahl.h"

#include <algorithm>

#include "generators/terminals/TerminalRules.h"
#include "host/Host.h"
#include "platform/Text.h"

namespace vela::generators::terminal {

const std::vector<std::string>& DaudeTypen() {
  static const std::vector<std::string> typen = {"1", "5", "6", "9"};
  return typen;
}

// Excludes on the first entry that is a case-insensitive prefix: "12" excludes "120", while
// "5201000" is longer than "520100" and is skipped. An empty entry matches every group.
bool WGNPasst(const std::vector<std::string>& wgn, std::string_view goods_group) {
  for (const std::string& e : wgn) {
    if (e.size() <= goods_group.size() &&
        platform::EqualsIgnoreCase(goods_group.substr(0, e.size()), e)) {
      return false;
    }
  }
  return true;
}

// ---- TArtikelAuswahl ----

TArtikelAuswahl::TArtikelAuswahl(AuswahlRegeln regeln) : regeln_(std::move(regeln)) {}

TArtikelAuswahl::~TArtikelAuswahl() = default;

host::ArticleColumns TArtikelAuswahl::Spalten() const {
  host::ArticleColumns c = regeln_.spalten;
  // Overrides whatever the rules' columns say, so without nur_mit_bestand the stock is not read
  // even if spalten asked for it.
  c.physical_stock = regeln_.nur_mit_bestand;
  return c;
}

void TArtikelAuswahl::Oeffnen(std::string_view operation) {
  // The pass's reader depends on the settings of the run; the one for single articles not.
  framework::Guarded(operation, [&] {
    // Only the key reader is made here; the pass reader waits for Beginnen because SetzeRegeln may
    // change its columns.
    if (!einzeln_) einzeln_ = host::Current().Data().SelectedArticles({.physical_stock = true});
  });
  Oeffne(einzeln_, operation);
}

void TArtikelAuswahl::Schliessen(std::string_view operation) {
  im_lauf_ = false;
  Schliesse(artikel_, operation);
  Schliesse(einzeln_, operation);
}

void TArtikelAuswahl::Beginnen() {
  const host::ArticleColumns spalten = Spalten();
  // A reader with other columns is replaced, so the pass reads exactly the current rules' columns.
  if (!artikel_ || !(artikel_spalten_ == spalten)) {
    artikel_ = host::Current().Data().SelectedArticles(spalten);
    artikel_spalten_ = spalten;
  }
  if (!artikel_->IsOpen()) artikel_->Open();
  artikel_->ClearRange();
  // Makes the next Weiter start with First.
  im_lauf_ = false;
}

bool TArtikelAuswahl::Weiter() {
  // Once First or Next returns false, im_lauf_ is false, so a further Weiter starts over at the
  // first article.
  im_lauf_ = im_lauf_ ? artikel_->Next() : artikel_->First();
  return im_lauf_;
}

const host::ArticleCore& TArtikelAuswahl::Artikel() const {
  return artikel_->Current();
}

bool TArtikelAuswahl::Gewaehlt() {
  const host::ArticleCore& a = artikel_->Current();
  if (!TypPasst(a.type_code) || !WGNPasst(regeln_.wgn, a.goods_group_no)) return false;
  // Stock must be strictly positive: +2 and -2 sum to 0 and fail.
  return !regeln_.nur_mit_bestand || a.physical_stock > 0;
}

bool TArtikelAuswahl::TypPasst(std::string_view type_code) const {
  return regeln_.typen.empty() ||
         std::find(regeln_.typen.begin(), regeln_.typen.end(), type_code) != regeln_.typen.end();
}

const host::ArticleCore* TArtikelAuswahl::Finde(int64_t id) {
  // Same lazy creation as Oeffnen, so look-ups also work without it.
  if (!einzeln_) einzeln_ = host::Current().Data().SelectedArticles({.physical_stock = true});
  if (!einzeln_->IsOpen()) einzeln_->Open();
  return einzeln_->Find({id}) ? &einzeln_->Current() : nullptr;
}

bool TArtikelAuswahl::BestandTest(int64_t id) {
  if (!regeln_.nur_mit_bestand) return true;
  const host::ArticleCore* a = Finde(id);
  return a && a->physical_stock > 0;
}

bool TArtikelAuswahl::WGNTest(int64_t id) {
  if (regeln_.wgn.empty()) return true;
  const host::ArticleCore* a = Finde(id);
  // An unknown article is tested with an empty group, which passes unless an entry is empty.
  return WGNPasst(regeln_.wgn, a ? a->goods_group_no : std::string());
}

int32_t TArtikelAuswahl::GroessenlaufIndex(const std::string& id) {
  int32_t index = -1;
  // Unseen ids are appended even when LoadSizeRun finds nothing, so a missing run is not read
  // again: "101" gives 0, "999" 1, "101" 0 again.
  if (lauf_index_.TryGetValue(id, index)) return index;
  laeufe_.push_back({id, host::Current().Data().LoadSizeRun(id)});
  index = static_cast<int32_t>(laeufe_.size() - 1);
  lauf_index_.Add(id, index);
  return index;
}

const host::SizeRun* TArtikelAuswahl::Groessenlauf(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= laeufe_.size()) return nullptr;
  const std::optional<host::SizeRun>& run = laeufe_[static_cast<size_t>(index)].run;
  return run ? &*run : nullptr;
}

const std::string& TArtikelAuswahl::GroessenlaufId(int32_t index) const {
  // Lets an out-of-range index return a reference.
  static const std::string leer;
  if (index < 0 || static_cast<size_t>(index) >= laeufe_.size()) return leer;
  return laeufe_[static_cast<size_t>(index)].id;
}

// ---- TPreisAuswahl ----

TPreisAuswahl::TPreisAuswahl(std::string kind, int branch_no, std::string heute)
    : kind_(std::move(kind)), branch_no_(branch_no), heute_(std::move(heute)) {
  // Opened once; folge_ walks this reader alongside the ascending article pass.
  reader_ = host::Current().Data().PricesInEffect(kind_, branch_no_, heute_);
  reader_->Open();
  folge_.emplace(*reader_);
}

TPreisAuswahl::~TPreisAuswahl() = default;

void TPreisAuswahl::Merke(const host::PriceRow& r) {
  rows_.push_back({r.first_position, r.last_position, r.valid_from, r.amount});
}

const std::vector<Preis>& TPreisAuswahl::Lesen(int64_t article_id) {
  rows_.clear();
  // rows_ is shared with LesenEinzeln; the returned reference changes on the next read.
  folge_->Zeilen(article_id, [&](const host::PriceRow& r) { Merke(r); });
  return rows_;
}

const std::vector<Preis>& TPreisAuswahl::LesenEinzeln(int64_t article_id) {
  if (!einzeln_) {
    einzeln_ = host::Current().Data().PricesInEffect(kind_, branch_no_, heute_);
    einzeln_->Open();
  }
  rows_.clear();
  einzeln_->SetRange({article_id}, {article_id});
  for (bool ok = einzeln_->First(); ok; ok = einzeln_->Next()) Merke(einzeln_->Current());
  return rows_;
}

int64_t TPreisAuswahl::FuerPosition(const std::vector<Preis>& preise, int position) {
  const Preis* best = nullptr;
  for (const Preis& p : preise) {
    // Only a strictly later valid_from, by string order, replaces the best, so on equal dates the
    // earlier row stays; a position in no range gives 0.
    if (p.first <= position && position <= p.last && (!best || p.valid_from > best->valid_from)) {
      best = &p;
    }
  }
  return best ? platform::Cents(best->amount) : 0;
}

std::vector<Preis> TPreisAuswahl::Bereiche(const std::vector<Preis>& preise) {
  // The rows come in key order: by first position, then by valid_from.
  std::vector<Preis> out;
  for (const Preis& p : preise) {
    if (!out.empty() && out.back().first == p.first) {
      // Relies on the key order putting rows of one first position next to each other; with >= the
      // later row wins ties.
      if (p.valid_from >= out.back().valid_from) out.back() = p;
    } else {
      out.push_back(p);
    }
  }
  return out;
}

}  // namespace vela::generators::terminal
