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

bool WGNPasst(const std::vector<std::string>& wgn, std::string_view goods_group) {
  for (const std::string& e : wgn) {
    if (e.size() <= goods_group.size() &&
        platform::EqualsIgnoreCase(goods_group.substr(0, e.size()), e)) {
      return false;
    }
  }
  return true;
}

int64_t PhysischerBestand(const host::StockRow& row) {
  return row.stock_kind == 1 || row.stock_kind == 8 ? row.quantity : 0;
}

// ---- TArtikelAuswahl ----

TArtikelAuswahl::TArtikelAuswahl(AuswahlRegeln regeln) : regeln_(std::move(regeln)) {
  host::Tables& t = host::Current().Data();
  artikel_ = t.Articles();
  bestand_ = t.Stock();
}

TArtikelAuswahl::~TArtikelAuswahl() = default;

void TArtikelAuswahl::Oeffnen(std::string_view operation) {
  Oeffne(artikel_, operation);
  Oeffne(bestand_, operation);
}

void TArtikelAuswahl::Schliessen(std::string_view operation) {
  bestand_folge_.reset();
  im_lauf_ = false;
  Schliesse(artikel_, operation);
  Schliesse(einzeln_, operation);
  Schliesse(bestand_, operation);
  Schliesse(bestand_einzeln_, operation);
}

void TArtikelAuswahl::Beginnen() {
  artikel_->ClearRange();
  bestand_folge_.emplace(*bestand_);
  im_lauf_ = false;
}

bool TArtikelAuswahl::Weiter() {
  im_lauf_ = im_lauf_ ? artikel_->Next() : artikel_->First();
  return im_lauf_;
}

const host::Article& TArtikelAuswahl::Artikel() const {
  return artikel_->Current();
}

bool TArtikelAuswahl::Gewaehlt() {
  const host::Article& a = artikel_->Current();
  if (!TypPasst(a.type_code) || !WGNPasst(regeln_.wgn, a.goods_group_no)) return false;
  if (!regeln_.nur_mit_bestand) return true;
  int64_t summe = 0;
  bestand_folge_->Zeilen(a.id, [&](const host::StockRow& r) { summe += PhysischerBestand(r); });
  return summe > 0;
}

bool TArtikelAuswahl::TypPasst(std::string_view type_code) const {
  return regeln_.typen.empty() ||
         std::find(regeln_.typen.begin(), regeln_.typen.end(), type_code) != regeln_.typen.end();
}

const host::Article* TArtikelAuswahl::Finde(int64_t id) {
  if (!einzeln_) einzeln_ = host::Current().Data().Articles();
  if (!einzeln_->IsOpen()) einzeln_->Open();
  return einzeln_->Find({id}) ? &einzeln_->Current() : nullptr;
}

bool TArtikelAuswahl::HatBestand(int64_t id) {
  if (!bestand_einzeln_) bestand_einzeln_ = host::Current().Data().Stock();
  if (!bestand_einzeln_->IsOpen()) bestand_einzeln_->Open();
  bestand_einzeln_->SetRange({id}, {id});
  int64_t summe = 0;
  for (bool ok = bestand_einzeln_->First(); ok; ok = bestand_einzeln_->Next()) {
    summe += PhysischerBestand(bestand_einzeln_->Current());
  }
  return summe > 0;
}

bool TArtikelAuswahl::BestandTest(int64_t id) {
  if (!regeln_.nur_mit_bestand) return true;
  return Finde(id) && HatBestand(id);
}

bool TArtikelAuswahl::WGNTest(int64_t id) {
  if (regeln_.wgn.empty()) return true;
  const host::Article* a = Finde(id);
  return WGNPasst(regeln_.wgn, a ? a->goods_group_no : std::string());
}

int32_t TArtikelAuswahl::GroessenlaufIndex(const std::string& id) {
  int32_t index = -1;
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
  static const std::string leer;
  if (index < 0 || static_cast<size_t>(index) >= laeufe_.size()) return leer;
  return laeufe_[static_cast<size_t>(index)].id;
}

// ---- TPreisAuswahl ----

TPreisAuswahl::TPreisAuswahl(std::string kind, int branch_no, std::string heute)
    : kind_(std::move(kind)), branch_no_(branch_no), heute_(std::move(heute)) {
  reader_ = host::Current().Data().Prices();
  reader_->Open();
  folge_.emplace(*reader_);
}

TPreisAuswahl::~TPreisAuswahl() = default;

void TPreisAuswahl::Merke(const host::PriceRow& r) {
  if (r.branch_no != branch_no_ || r.price_kind != kind_) return;
  if (!r.valid_from.empty() && r.valid_from > heute_) return;  // not in effect yet
  rows_.push_back({r.first_position, r.last_position, r.valid_from, r.amount});
}

const std::vector<Preis>& TPreisAuswahl::Lesen(int64_t article_id) {
  rows_.clear();
  folge_->Zeilen(article_id, [&](const host::PriceRow& r) { Merke(r); });
  return rows_;
}

const std::vector<Preis>& TPreisAuswahl::LesenEinzeln(int64_t article_id) {
  if (!einzeln_) {
    einzeln_ = host::Current().Data().Prices();
    einzeln_->Open();
  }
  rows_.clear();
  const host::Key key = {article_id, int64_t{branch_no_}, kind_};
  einzeln_->SetRange(key, key);
  for (bool ok = einzeln_->First(); ok; ok = einzeln_->Next()) Merke(einzeln_->Current());
  return rows_;
}

int64_t TPreisAuswahl::FuerPosition(const std::vector<Preis>& preise, int position) {
  const Preis* best = nullptr;
  for (const Preis& p : preise) {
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
      if (p.valid_from >= out.back().valid_from) out.back() = p;
    } else {
      out.push_back(p);
    }
  }
  return out;
}

}  // namespace vela::generators::terminal
