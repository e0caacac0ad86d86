// The article selection of the terminal exports, one for the Daude master files and the tagged
// terminal file: which articles go to a terminal (type codes, goods-group exclusions, physical
// stock), their size runs (each read once per run) and the prices of the kind in use. The suite
// reads only the columns a run uses and sums the stock (host::ArticleTables::SelectedArticles);
// prices come filtered by kind, branch and day (host::StockPriceTables::PricesInEffect).
//
//   terminal::TArtikelAuswahl auswahl({.nur_mit_bestand = FNullBestand, .wgn = FWGN,
//                                      .typen = terminal::DaudeTypen(),
//                                      .spalten = {.order_no = FBestellNr}});
//   auswahl.Oeffnen("TDaudeMDE.Resources_InitF");
//   terminal::TPreisAuswahl preise(kvk ? "calc" : "retail", 0, heute);
//   for (auswahl.Beginnen(); auswahl.Weiter();) {   // every article, in id order
//     if (!Progress()) break;
//     if (!auswahl.Gewaehlt()) continue;            // type, goods group, stock
//     const host::ArticleCore& a = auswahl.Artikel();
//     const host::SizeRun* run = auswahl.Groessenlauf(auswahl.GroessenlaufIndex(a.size_run_id));
//     int64_t cent = TPreisAuswahl::FuerPosition(preise.Lesen(a.id), position);
//   }
//   if (auswahl.BestandTest(key) && auswahl.WGNTest(key)) ...   // one article by its key
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collections/ORB_Dictionary.h"
#include "generators/terminals/ArtikelFolge.h"
#include "host/Tables.h"

namespace vela::generators::terminal {

// What one run selects.
struct AuswahlRegeln {
  // Only articles with physical stock (NullBestand).
  bool nur_mit_bestand = true;
  // Goods-group prefixes whose articles are left out (WGN).
  std::vector<std::string> wgn;
  // The type codes that go to the terminal; empty: every type.
  std::vector<std::string> typen;
  // The columns the run writes beside the core ones (the stock is read for nur_mit_bestand).
  host::ArticleColumns spalten{};
};

// The type codes of the articles a Daude terminal receives.
const std::vector<std::string>& DaudeTypen();

// Whether the goods group passes the exclusion list: no entry may equal the group's first
// characters (as many as the entry has), compared without regard to ASCII case.
bool WGNPasst(const std::vector<std::string>& wgn, std::string_view goods_group);

class TArtikelAuswahl {
 public:
  explicit TArtikelAuswahl(AuswahlRegeln regeln);
  ~TArtikelAuswahl();
  TArtikelAuswahl(const TArtikelAuswahl&) = delete;
  TArtikelAuswahl& operator=(const TArtikelAuswahl&) = delete;

  const AuswahlRegeln& Regeln() const { return regeln_; }
  // The rules from here on (the settings may change between runs of one generator).
  void SetzeRegeln(AuswahlRegeln regeln) { regeln_ = std::move(regeln); }

  // Opens / closes the readers; a failure is logged under the operation's name.
  void Oeffnen(std::string_view operation);
  void Schliessen(std::string_view operation);

  // ---- the pass over every article, in id order ----
  // Starts the pass before the first article.
  void Beginnen();
  // Moves to the next article read, selected or not; false at the end.
  bool Weiter();
  // The current article of the pass, with the columns of the rules.
  const host::ArticleCore& Artikel() const;
  // Whether the current article is selected: its type code, its goods group and (with
  // nur_mit_bestand) its physical stock.
  bool Gewaehlt();

  // ---- one article by its key (goods-group price entries, shipments) ----
  // The article of the key with its core columns and its stock; nullptr when the suite has
  // none. Valid until the next call.
  const host::ArticleCore* Finde(int64_t id);
  // True without nur_mit_bestand; otherwise whether the article exists and has physical stock.
  bool BestandTest(int64_t id);
  // True without exclusions; otherwise whether the article's goods group (none for an article the
  // suite lacks) passes them.
  bool WGNTest(int64_t id);

  // ---- size runs, read once per run ----
  // The run's index for a size-run id (loaded on first use, also when the suite lacks it).
  int32_t GroessenlaufIndex(const std::string& id);
  // The size run at the index; nullptr when the suite has no run of that id.
  const host::SizeRun* Groessenlauf(int32_t index) const;
  const std::string& GroessenlaufId(int32_t index) const;
  // How many size runs the run has met.
  int32_t GroessenlaufAnzahl() const { return static_cast<int32_t>(laeufe_.size()); }

 private:
  struct Lauf {
    std::string id;
    std::optional<host::SizeRun> run;
  };
  bool TypPasst(std::string_view type_code) const;
  // The columns of the pass: those of the rules, the stock with nur_mit_bestand.
  host::ArticleColumns Spalten() const;

  AuswahlRegeln regeln_;
  std::unique_ptr<host::Reader<host::ArticleCore>> artikel_;  // the pass, made by Beginnen
  host::ArticleColumns artikel_spalten_;                      // what artikel_ reads
  std::unique_ptr<host::Reader<host::ArticleCore>> einzeln_;  // by key, made on first use
  bool im_lauf_ = false;
  std::vector<Lauf> laeufe_;
  TORB_Dictionary<std::string, int32_t> lauf_index_;
};

// One price row in effect.
struct Preis {
  int first = 0, last = 0;
  std::string valid_from;
  double amount = 0;
};

// The prices of one kind ("retail", "calc") and branch (0: company-wide) in effect on a day, read
// beside a pass in ascending article order (a smaller key than the last one is looked up anew).
class TPreisAuswahl {
 public:
  TPreisAuswahl(std::string kind, int branch_no, std::string heute);
  ~TPreisAuswahl();

  // The article's rows in effect (no valid_from, or one not after the day), by first position
  // and valid_from, read beside a pass in ascending article order. Valid until the next call.
  const std::vector<Preis>& Lesen(int64_t article_id);
  // The same for a single article out of any order (a look-up of its own).
  const std::vector<Preis>& LesenEinzeln(int64_t article_id);

  // The price of the newest row whose range holds the position, in cents; 0 without one.
  static int64_t FuerPosition(const std::vector<Preis>& preise, int position);
  // Per range (first position) only the newest row, in the order of the first position.
  static std::vector<Preis> Bereiche(const std::vector<Preis>& preise);

 private:
  std::string kind_;
  int branch_no_;
  std::string heute_;
  void Merke(const host::PriceRow& r);

  std::unique_ptr<host::Reader<host::PriceRow>> reader_;
  std::unique_ptr<host::Reader<host::PriceRow>> einzeln_;  // created on first use
  std::optional<TArtikelFolge<host::PriceRow>> folge_;
  std::vector<Preis> rows_;
};

}  // namespace vela::generators::terminal
