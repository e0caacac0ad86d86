// TWebShop: "sizes" of an item (SchreibeBestand_Dispo): one "size" per used position of the size
// run that passes the minimum stock, with its converted sizes, bar code, SKU codes, labels,
// prices, stock (in total, per store, at the suppliers) and order information.
#include <algorithm>
#include <chrono>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopItemText.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Host.h"

namespace vela::generators {

namespace {

bool AlleZiffern(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a name from a code list can be an element name (ASCII letters, digits, "_", "-", "."; not
// starting with a digit, "-" or "."): a suite's name that cannot is left out rather than making the
// document unreadable.
bool Elementname(std::string_view name) {
  if (name.empty()) return false;
  auto buchstabe = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  };
  if (!buchstabe(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return buchstabe(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

// The stock kinds the item reads: 1 and 8, 10 with advised stock, every kind 1 to 16 with
// "EXPFILBESTALL".
bool ArtGelesen(int art, bool alle, bool avis) {
  if (alle) return art >= 1 && art <= 16;
  return art == 1 || art == 8 || (art == 10 && avis);
}

}  // namespace

// Scales a quantity by the export percentage FProzBestandExport through ProzentualerBestand. Most
// stock values written below pass through it, but "stockavis" and the per-brand supplier stock are
// written unscaled.
int64_t TWebShop::Prozentual(int64_t menge) const {
  return ProzentualerBestand(menge, FProzBestandExport);
}

// Finds the row matching the price kind, store and position range that is already valid. A row
// with an empty valid_from counts as always valid. Among the matches, the latest valid_from wins.
// valid_from and n.Heute are compared as strings, so they must share a sortable format. If no row
// matches, the result is 0.0 in the home currency; an empty currency code on a row also means the
// home currency.
std::pair<double, std::string> TWebShop::Preis(const TArtikelDaten& d, std::string_view kind,
                                               int position, int store) {
  Nachschlagen& n = Nach();
  auto suche = [&](int filiale) -> const host::PriceRow* {
    const host::PriceRow* best = nullptr;
    for (const host::PriceRow& p : d.Preise) {
      if (p.branch_no != filiale || p.price_kind != kind) continue;
      if (position < p.first_position || position > p.last_position) continue;
      if (!p.valid_from.empty() && p.valid_from > n.Heute) continue;
      // The comparison is strict, so on equal valid_from the first row stays. An undated row is
      // beaten by any dated one, since the empty string sorts lowest.
      if (!best || p.valid_from > best->valid_from) best = &p;
    }
    return best;
  };
  const host::PriceRow* p = suche(store);
  // The general price of store 0 is the fallback only when a specific store was asked for; store 0
  // itself is searched once.
  if (!p && store != 0) p = suche(0);
  if (!p) return {0.0, n.Heimatwaehrung};
  return {p->amount, p->currency_code.empty() ? n.Heimatwaehrung : p->currency_code};
}

// Returns one (partner, quantity) pair per supplier-availability row of the position. The quantity
// is reduced by FLiefVerfBestMinus and floored at 0; for example 3 with a deduction of 5 gives 0.
// With FExportLiefVerfxStunden above 0, rows updated before that many hours ago are dropped. That
// check is a string comparison against "yyyy-mm-ddThh:nn:ss", so updated_at must use the same
// layout.
std::vector<std::pair<int64_t, int64_t>> TWebShop::ErmittleLiefVerf(const TArtikelDaten& d,
                                                                    int position) const {
  std::string grenze;
  if (FExportLiefVerfxStunden > 0) {
    grenze = platform::FormatLocal(platform::Now() - std::chrono::hours(FExportLiefVerfxStunden),
                                   "yyyy-mm-ddThh:nn:ss");
  }
  std::vector<std::pair<int64_t, int64_t>> out;
  for (const host::SupplierAvailability& a : d.LiefVerf) {
    if (a.size_position != position) continue;
    if (!grenze.empty() && a.updated_at < grenze) continue;
    out.emplace_back(a.partner_no, std::max<int64_t>(0, a.quantity - FLiefVerfBestMinus));
  }
  return out;
}

// Once any of stock, dispo or Amazon export is on, a "sizes" element is always written, left empty
// when the item has no size run or no positions.
void TWebShop::SchreibeBestand_Dispo(const TArtikelDaten& d) {
  if (!FExportBest && !FExportDI && !FWebShopfuerAmazon) return;
  Nachschlagen& n = Nach();
  SchreibeXMLTagStart("sizes");
  if (!d.Groessen || d.Groessen->positions.empty()) {
    SchreibeXMLTagEnde("sizes");
    return;
  }
  const bool alle = FExportFilBest_AlleTypen;
  // The stores of "stockperstore": the selected ones, or the one combined store.
  std::vector<int> filialen;
  // With a combined store (FBestZusFil >= 1), the rows of all selected stores are booked under
  // that one number at the jeFiliale line below, and only it is listed.
  if (FBestZusFil >= 1) {
    filialen.push_back(FBestZusFil);
  } else {
    filialen.assign(FBestFils.begin(), FBestFils.end());
  }
  // Rows are still filtered by FBestFils even when stock is combined into FBestZusFil.
  auto ausgewaehlt = [&](int nr) {
    return std::find(FBestFils.begin(), FBestFils.end(), nr) != FBestFils.end();
  };
  const std::vector<host::SizeConversion>* umrechnungen = nullptr;
  if (auto it = n.Umrechnungen.find(d.Groessen->id); it != n.Umrechnungen.end()) {
    umrechnungen = &it->second;
  }
  // Walks every position from first to last inclusive; positions failing the minimum stock get no
  // "size" element at all.
  for (int pos = d.Groessen->FirstPosition(); pos <= d.Groessen->LastPosition(); ++pos) {
    if (!GroessePasstMindestbestand(d, pos)) continue;
    const host::SizePosition* p = d.Groessen->At(pos);
    // A missing position formats as "000", so mitGroesse is false and p is never dereferenced when
    // null. Size number "000" likewise skips items 1 to 3.
    const std::string code = platform::FormatDigits(p ? p->size_number : 0, 3);
    const bool mitGroesse = code != "000";
    SchreibeXMLTagStart("size");
    // 1 to 3: the size and its converted sizes.
    if (mitGroesse) {
      SchreibeXMLTagWert("sizeid", platform::FormatInt(pos));
      SchreibeXMLTagWert("sizebarcode", code);
      SchreibeXMLTagWert("sizeshort", p->short_label);
      SchreibeXMLTagWert("sizelong", p->long_label);
      SchreibeXMLTagStart("UmgerechneteGG");
      if (umrechnungen) {
        for (const host::SizeConversion& c : *umrechnungen) {
          if (c.position != pos || c.kind != "converted") continue;
          // A conversion whose target run or position is missing is still written, with bar code
          // "000" and empty labels.
          const std::optional<host::SizeRun>& ziel = n.Groessengang(c.target_size_run_id);
          const host::SizePosition* zp = ziel ? ziel->At(c.target_position) : nullptr;
          SchreibeXMLTagStart("MatchedGG");
          SchreibeXMLTagWert("name", c.name);
          SchreibeXMLTagWert("sizeid", platform::FormatInt(c.target_position));
          SchreibeXMLTagWert("sizebarcode", platform::FormatDigits(zp ? zp->size_number : 0, 3));
          SchreibeXMLTagWert("sizeshort", zp ? zp->short_label : std::string());
          SchreibeXMLTagWert("sizelong", zp ? zp->long_label : std::string());
          SchreibeXMLTagEnde("MatchedGG");
        }
      }
      SchreibeXMLTagEnde("UmgerechneteGG");
      if (FAltGG) {
        SchreibeXMLTagStart("UmgerechneteAltGG");
        if (umrechnungen) {
          for (const host::SizeConversion& c : *umrechnungen) {
            if (c.position != pos || c.kind != "alternative") continue;
            SchreibeXMLTagStart("MatchedAltGG");
            SchreibeXMLTagWert("name", c.name);
            SchreibeXMLTagWert("typ", c.type);
            SchreibeXMLTagWert("sizelong", c.long_label);
            SchreibeXMLTagEnde("MatchedAltGG");
          }
        }
        SchreibeXMLTagEnde("UmgerechneteAltGG");
      }
    }
    // 4: the first EAN or UPC code of the size that is not one of the suite's own GTINs.
    for (const host::Barcode& b : d.Barcodes) {
      if (b.size_position != pos) continue;
      std::string ean(platform::Trim(b.code));
      if (ean.empty() || IstEigeneGTIN(d, ean)) continue;
      // With FEANUPC13, short codes are left-padded with zeros, e.g. a 12-digit UPC becomes 13
      // digits with a leading 0, before the checks run.
      if (FEANUPC13 && ean.size() < 13) ean.insert(0, 13 - ean.size(), '0');
      if (host::EanCheck(ean) || (FUPCisEAN && host::UpcCheck(ean))) {
        SchreibeXMLTagWert("ean", ean);
      } else if (host::UpcCheck(ean)) {
        SchreibeXMLTagWert("upc", ean);
      }
      break;
    }
    if (FWebShopfuerAmazon) {
      for (const host::Asin& a : d.ASINs) {
        if (a.size_position == pos) SchreibeXMLTagWert("asin", a.asin);
      }
    }
    // 5 and 6.
    SchreibeSKUs(d, pos);
    SchreibeEtiketten(d, pos);
    // 7 and 8: the prices of the store "PREISFIL".
    auto preis = [&](const char* name, const char* kind, bool nurPositiv) {
      const auto [betrag, waehrung] = Preis(d, kind, pos, FPreisFiliale);
      if (nurPositiv && !(betrag > 0)) return;
      SchreibeXMLTagWert(name, Betrag(betrag));
      SchreibeXMLTagWert(std::string(name) + "currency", waehrung);
    };
    if (FEKPreiseExportieren) {
      preis("gpp", "purchase_gross", false);
      preis("npp", "purchase_net", false);
    }
    preis("sp", "retail", false);
    preis("redsp", "reduced", true);
    preis("recsp", "recommended", true);
    // 9: stock. The sums of the position: over the kinds read, physical (1, 8), advised (10);
    // per store and kind for "stockperstore".
    int64_t physisch = 0, avis = 0;
    std::map<int, std::map<int, int64_t>> jeFiliale;  // store -> kind -> quantity
    for (const host::StockRow& r : d.Bestand) {
      if (r.size_position != pos || !ausgewaehlt(r.branch_no)) continue;
      if (!ArtGelesen(r.stock_kind, alle, FExportAvis)) continue;
      if (r.stock_kind == 1 || r.stock_kind == 8) physisch += r.quantity;
      if (r.stock_kind == 10) avis += r.quantity;
      // Keyed by the combined store or the row's own store, with stock kinds kept apart for the
      // per-kind elements.
      jeFiliale[FBestZusFil >= 1 ? FBestZusFil : r.branch_no][r.stock_kind] += r.quantity;
    }
    if (FExportBest) {
      SchreibeXMLTagWert(
          "stock", platform::FormatInt(Prozentual(d.GroessenBestand[static_cast<size_t>(pos)])));
      if (FExportAvis) {
        if (Prozentual(physisch) >= 1) {
          SchreibeXMLTagWert("stockreal", platform::FormatInt(Prozentual(physisch)));
        }
        if (avis >= 1) SchreibeXMLTagWert("stockavis", platform::FormatInt(avis));
      }
      const std::vector<std::pair<int64_t, int64_t>> lief =
          FLiefVerfBestCheck ? ErmittleLiefVerf(d, pos)
                             : std::vector<std::pair<int64_t, int64_t>>{};
      int64_t liefSumme = 0;
      for (const auto& [partner, menge] : lief) liefSumme += menge;
      if (FExportFilBest) {
        // When set, the supplier total is added as kind 1 to store FLiefBestFilNr. If that store
        // is not in the list, a separate "store" element is written after the loop.
        const bool liefAlsFil = FLiefVerfBestCheck && FLiefBestAlsFil && liefSumme > 0;
        bool liefFilGesehen = false;
        SchreibeXMLTagStart("stockperstore");
        for (int filiale : filialen) {
          // A copy, so the supplier addition does not alter jeFiliale; operator[] inserts an empty
          // map for stores without rows.
          std::map<int, int64_t> arten = jeFiliale[filiale];
          if (liefAlsFil && filiale == FLiefBestFilNr) {
            arten[1] += liefSumme;
            liefFilGesehen = true;
          }
          int64_t summe = 0;
          for (const auto& [art, menge] : arten) summe += menge;
          const int64_t wert = Prozentual(summe);
          if (wert == 0) continue;
          SchreibeXMLTagStart("store");
          SchreibeXMLTagWert("storeid", platform::FormatInt(filiale));
          SchreibeXMLTagWert("stockstore", platform::FormatInt(wert));
          for (const auto& [art, menge] : arten) {
            const int64_t reduziert = Prozentual(menge);
            const std::string name = n.Lagerarten.Name(art);
            // Kinds with a zero scaled value or a name unusable as an element are left out here,
            // though they still count in "stockstore".
            if (reduziert > 0 && Elementname(name)) {
              SchreibeXMLTagWert(name, platform::FormatInt(reduziert));
            }
          }
          SchreibeXMLTagEnde("store");
        }
        if (liefAlsFil && !liefFilGesehen && Prozentual(liefSumme) > 0) {
          const std::string name = n.Lagerarten.Name(1);
          SchreibeXMLTagStart("store");
          SchreibeXMLTagWert("storeid", platform::FormatInt(FLiefBestFilNr));
          SchreibeXMLTagWert("stockstore", platform::FormatInt(Prozentual(liefSumme)));
          if (Elementname(name)) {
            SchreibeXMLTagWert(name, platform::FormatInt(Prozentual(liefSumme)));
          }
          SchreibeXMLTagEnde("store");
        }
        SchreibeXMLTagEnde("stockperstore");
      }
      if (FLiefVerfBestCheck) {
        SchreibeXMLTagStart("stockperbrand");
        for (const auto& [partner, menge] : lief) {
          // Partners whose reduced quantity is 0 are skipped; an unknown partner gets an empty
          // warehouse name.
          if (menge <= 0) continue;
          const std::optional<host::BusinessPartner>& gp = n.PartnerNr(partner);
          SchreibeXMLTagStart("brand");
          SchreibeXMLTagWert("warehouse", gp ? gp->name : std::string());
          SchreibeXMLTagWert("stock", platform::FormatInt(menge));
          SchreibeXMLTagEnde("brand");
        }
        SchreibeXMLTagEnde("stockperbrand");
      }
    }
    // 10: the selling prices of the stores of "PREISFILS".
    if (!FPreisFils.empty()) {
      SchreibeXMLTagStart("priceperstore");
      for (int filiale : FPreisFils) {
        SchreibeXMLTagStart("store");
        SchreibeXMLTagWert("storeid", platform::FormatInt(filiale));
        SchreibeXMLTagWert("sp", Betrag(Preis(d, "retail", pos, filiale).first));
        const double reduziert = Preis(d, "reduced", pos, filiale).first;
        if (reduziert > 0.005) SchreibeXMLTagWert("redsp", Betrag(reduziert));
        SchreibeXMLTagEnde("store");
      }
      SchreibeXMLTagEnde("priceperstore");
    }
    // 11: the open orders of the size.
    if (FExportDI) {
      // GroessenDispo is indexed by position like GroessenBestand; the open quantity appears only
      // when at least 1.
      const int64_t offen = d.GroessenDispo[static_cast<size_t>(pos)];
      if (offen >= 1) SchreibeXMLTagWert("order", platform::FormatInt(offen));
      std::string spaetestes;
      for (const host::PriceHistoryRow& r : d.Historie) {
        // Only "D" history rows not in state 3 for this position count; branch 0 counts for every
        // selection. Each order contributes its first delivery-date row, and the latest of these
        // is kept by string comparison.
        if (r.type != "D" || r.state == 3 || r.size_position != pos) continue;
        if (r.branch_no != 0 && !ausgewaehlt(r.branch_no)) continue;
        for (const host::DeliveryDate& l : d.Liefertermine) {
          if (l.order_id != r.id) continue;
          spaetestes = std::max(spaetestes, l.date);
          break;
        }
      }
      if (!spaetestes.empty()) SchreibeXMLTagWert("orderdeliverydate", spaetestes);
    }
    SchreibeXMLTagEnde("size");
  }
  SchreibeXMLTagEnde("sizes");
}

// The SKU codes of the selected types: a stored code is reused; a new one is the article number
// and the position, assigned in this run and stored when the run concludes.
void TWebShop::SchreibeSKUs(const TArtikelDaten& d, int position) {
  // For each selected SKU type whose name is a usable element name: the last stored code matching
  // position and type wins, since the loop does not break. Without one, the code becomes the
  // article number, "-" and the three-digit position, e.g. position 7 gives "…-007". In preview
  // (FVorschau) the new code is written but not queued for storing.
  for (int typ : FSKUTypen) {
    const std::string name = FNach->SKUTypen.Name(typ);
    if (!Elementname(name)) continue;
    std::string code;
    for (const host::SkuCode& s : d.SKUs) {
      if (s.size_position == position && s.sku_type == typ) code = s.code;
    }
    if (code.empty()) {
      code = d.Stamm.article_number + "-" + platform::FormatDigits(position, 3);
      if (!FVorschau) FNeueSKUs.push_back({d.Stamm.id, position, typ, code, false});
    }
    SchreibeXMLTagWert(name, code);
  }
}

// Own labels (kind 4) and those of the selected foreign kinds, when the label table is readable.
void TWebShop::SchreibeEtiketten(const TArtikelDaten& d, int position) {
  // When the label table is not open, neither "artLabels" nor "foreignArtLabels" is written.
  if (!FLeser->Etiketten || !FLeser->Etiketten->IsOpen()) return;
  if (FExportEigeneEtiketten) {
    SchreibeXMLTagStart("artLabels");
    for (const host::Label& l : d.Etiketten) {
      if (l.size_position != position || l.label_kind != 4) continue;
      SchreibeXMLTagWert("artLabel", l.number);
      // Digit-only labels are written twice: as stored, and with "0" appended followed by the GS1
      // check digit of that longer number.
      if (AlleZiffern(l.number)) {
        const std::string mitNull = l.number + "0";
        SchreibeXMLTagWert("artLabel", mitNull + GS1Pruefziffer(mitNull));
      }
    }
    SchreibeXMLTagEnde("artLabels");
  }
  if (!FFremdEtiketten.empty()) {
    SchreibeXMLTagStart("foreignArtLabels");
    for (const std::string& auswahl : FFremdEtiketten) {
      // Foreign kinds are configured as strings; entries that do not parse as integers after
      // trimming are skipped, and a kind listed twice writes its labels twice.
      const std::optional<int64_t> art = platform::TryParseInt(platform::Trim(auswahl));
      if (!art) continue;
      for (const host::Label& l : d.Etiketten) {
        if (l.size_position == position && l.label_kind == *art) {
          SchreibeXMLTagWert("foreignArtLabel", l.number);
        }
      }
    }
    SchreibeXMLTagEnde("foreignArtLabels");
  }
}

// The run's conclusion: the SKU codes assigned in this run are stored and concluded.
void TWebShop::SKUs_Abschliessen() {
  // An empty queue returns without releasing the reader. Otherwise the reader is released before
  // the codes are concluded, and the queue is cleared only after ConcludeSkuCodes returns
  // normally.
  framework::Guarded("TWebShop.SKUs_Abschliessen", [&] {
    if (FNeueSKUs.empty()) return;
    if (FLeser) FLeser->Freigeben();
    host::Current().Data().ConcludeSkuCodes(FNeueSKUs);
    FNeueSKUs.clear();
  });
}

}  // namespace vela::generators
