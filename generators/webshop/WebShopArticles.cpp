// TWebShop: the article document: its frame and head sections, the selection of the articles,
// the article pass with its minimum stocks, and the item of an article.
#include <algorithm>
#include <unordered_set>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Host.h"
#include "host/tables/Articles.h"

namespace vela::generators {

using framework::Guarded;

namespace {

// Splits s at every sep and keeps the empty pieces, so "a##b" gives "a", "", "b" and an empty s
// gives one empty piece; when no separator is left, substr with npos takes the rest.
std::vector<std::string_view> Zeilen(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

}  // namespace

// ---- the frame ----

void TWebShop::ErzeugeDaten_Artikel() {
  // Guarded wraps the whole document, so an exception inside it still reaches the discard and
  // clean-up steps after it.
  Guarded("TWebShop.ErzeugeDaten_Artikel", [&] {
    FFileSetCount = 0;
    SetFileName(FTmpFilename);
    // The run's look-ups and today's date are read anew by every run.
    FNach.reset();
    FNeueSKUs.clear();
    FHerstellerliste.clear();
    // Artikel_Bearbeiten later removes each written key from FExportierteArtikel, and a key it
    // cannot remove is recorded in FNeueArtikel as new.
    Get_Exportierte_Artikel();
    FSHEXFile = host::ShopExportStaging(Buchungsbereich());
    DigestMessung_Starten();
    // Only the exact setting "UTF-8" is passed through; any other value falls back to the writer's
    // default encoding.
    const std::string codierung =
        FCodierung == "UTF-8" ? "UTF-8" : platform::XmlWriter::kDefaultEncoding;
    // In marketplace mode the document carries the account's token: its owner alone reads it.
    if (FWebShopfuerAmazon) {
      FSaxWriter.OpenOwnerOnly(host::Current().FileSys(), FTmpFilename, codierung);
    } else {
      FSaxWriter.Open(host::Current().FileSys(), FTmpFilename, codierung);
    }
    FSaxWriter.StartDocument();
    FSaxWriter.StartElement("itemdata");
    SchreibeKopf();
    // The selection is made after the head is written, so the head does not depend on which
    // articles are chosen.
    const std::vector<int64_t> artikel = GetZuExportierendeArtikel();
    if (FExportHerstInfos) {
      Vorlauf_Hersteller_Ermitteln(artikel);
      // Ended by a cancel in its brand part: the document is neither completed nor saved.
      if (!Vorlauf_Herstellerdaten_Ausgeben()) {
        FSaxWriter.Discard();
        FSHEXFile.Clear();
        return;
      }
    }
    if (FExportPics) Bilderdienst_Einrichten();
    FSaxWriter.StartElement("products");
    // Called once before the article loop, whose Artikel_Lesen calls read the per-article tables
    // beside the keys.
    FLeser->NeuerDurchlauf();
    for (int64_t schluessel : artikel) {
      // A cancel stops the loop with only part of the articles written; the checks after it then
      // skip the catalogue articles and the guard, and the document is discarded further down.
      if (Abort()) break;
      Artikel_Bearbeiten(schluessel);
      // A document that could not be written is given up (the error is logged).
      if (!FSaxWriter.IsOpen()) throw std::runtime_error("Die Artikel-XML-Datei ist unbrauchbar.");
    }
    // Catalogue articles go into the same "products" element, after the regular ones.
    if (!Abort()) Katalogartikel_Exportieren();
    // Closes "products"; the new, deleted and platform sections follow it inside "itemdata".
    FSaxWriter.EndElement();
    // The guard is only consulted when the run was not cancelled; a cancelled run is discarded
    // further down.
    if (!Abort() && !Loeschschutz_Pruefen()) {
      // Stopped by the guard: the article document goes no further in this run, and no booking
      // of it is kept.
      FLoeschschutzAngehalten = true;
      FExportArtikelData = false;
      FSaxWriter.Discard();
      FSHEXFile.Clear();
      return;
    }
    Schreibe_Neue_Artikel();
    Schreibe_Geloeschte_Artikel();
    if (FWebShopfuerAmazon) Schreibe_Plattformen();
    if (Abort()) {
      // A cancelled run's document is removed; it keeps no booking either.
      FSaxWriter.Discard();
      FSHEXFile.Clear();
      return;
    }
    // Closes "itemdata", the root element.
    FSaxWriter.EndElement();
    FSaxWriter.EndDocument();
    FSaxWriter.Save();
    Log().Line("Artikel-XML-Datei unter " + FTmpFilename.string() + " gespeichert.");
    // Its bookings wait until the document reached its target (Artikelbuchungen_Abschliessen).
    FArtikelDateiGespeichert = true;
    FArtikelBuchungenOffen = true;
    XSD_Validierung();
  });
  // Whatever ended the document before it was saved: no file, no booking.
  FSaxWriter.Discard();
  // The staging is kept only when the document was saved, which is the only place
  // FArtikelBuchungenOffen is set in this method.
  if (!FArtikelBuchungenOffen) FSHEXFile.Clear();
  FDigestMessung.reset();
}

void TWebShop::SchreibeKopf() {
  CodeListenLesen();
  auto wert = [&](std::string_view name, std::string value) {
    platform::XmlSafeText(value);
    FSaxWriter.WriteElement(name, value);
  };
  wert("exporttype", FExportArten.Name(FWebExportArt));
  wert("exportumfang", FExportUmfaenge.Name(FWebExportUmfang));
  // With the EAN-or-picture-number scope the goods-group hierarchies are left out of the head;
  // every other section follows in fixed order.
  if (FWebExportUmfang != kUmfangEANOderBildNr) SchreibeWarengruppenHierarchien();
  SchreibeArtikelgruppen();
  Schreibe_Kataloge();
  SchreibeParams();
  SchreibeFilialen();
  SchreibeFremdEtiketten();
}

void TWebShop::SchreibeParams() {
  std::vector<std::string> zeilen;
  // FParams holds lines separated by '#'; "a##b#" yields "a", "", "b", "", of which only "a" and
  // "b" are kept.
  for (std::string_view z : Zeilen(FParams, '#')) {
    if (!z.empty()) zeilen.emplace_back(z);
  }
  // Without a non-empty line no "params" element is written at all.
  if (zeilen.empty()) return;
  FSaxWriter.StartElement("params");
  for (std::string& z : zeilen) {
    platform::XmlSafeText(z);
    FSaxWriter.WriteElement("line", z);
  }
  FSaxWriter.EndElement();
}

void TWebShop::SchreibeFilialen() {
  host::Reader<host::Branch>& rd = *FLeser->Filialen;
  // Clearing the range makes the loop walk the whole branch table, not a range left over from an
  // earlier use of this reader.
  rd.ClearRange();
  FSaxWriter.StartElement("stores");
  auto wert = [&](std::string_view name, std::string value) {
    // Empty fields are omitted rather than written as empty elements; "number" is never empty
    // because it is formatted from an integer.
    if (value.empty()) return;
    platform::XmlSafeText(value);
    FSaxWriter.WriteElement(name, value);
  };
  for (bool ok = rd.First(); ok; ok = rd.Next()) {
    const host::Branch& b = rd.Current();
    FSaxWriter.StartElement("store");
    wert("number", platform::FormatInt(b.branch_no));
    wert("name", b.name);
    wert("gln", b.gln);
    wert("strasse", b.address.street);
    wert("hausnr", b.address.house_no);
    wert("plz", b.address.postcode);
    wert("ort", b.address.city);
    wert("land", b.address.country_code);
    FSaxWriter.EndElement();
  }
  FSaxWriter.EndElement();
}

void TWebShop::SchreibeFremdEtiketten() {
  // With no selection there is no "foreignLabels" element; with a selection it is written even if
  // no entry matches.
  if (FFremdEtiketten.empty()) return;
  host::Reader<host::LabelKind>& rd = *FLeser->Etikettenarten;
  rd.ClearRange();
  FSaxWriter.StartElement("foreignLabels");
  for (const std::string& auswahl : FFremdEtiketten) {
    const std::optional<int64_t> art = platform::TryParseInt(platform::Trim(auswahl));
    // Each entry is trimmed and parsed as a label-kind number; entries that do not parse or are
    // not in the table are skipped silently.
    if (!art || !rd.Find({*art})) continue;
    std::string name = rd.Current().name, format = rd.Current().format;
    platform::XmlSafeText(name);
    platform::XmlSafeText(format);
    FSaxWriter.StartElement("foreignLabel");
    FSaxWriter.WriteElement("name", name);
    FSaxWriter.WriteElement("format", format);
    FSaxWriter.EndElement();
  }
  FSaxWriter.EndElement();
}

// ---- the selection ----

std::vector<int64_t> TWebShop::GetZuExportierendeArtikel() {
  // Errors inside are handled by Guarded, which then returns the empty vector given as the last
  // argument.
  return Guarded(
      "TWebShop.GetZuExportierendeArtikel",
      [&] {
        std::vector<int64_t> liste;
        host::Reader<host::ArticleKey>& stamm = *FLeser->ArtikelSchluessel;
        stamm.ClearRange();
        // Both of these scopes take every master key in reader order, and differ only later in
        // Artikel_Bearbeiten, which drops articles without an EAN or picture number.
        if (FWebExportUmfang == kUmfangAlle || FWebExportUmfang == kUmfangEANOderBildNr) {
          for (bool ok = stamm.First(); ok; ok = stamm.Next()) {
            if (!stamm.Current().is_template || FExportArtikelvorlagen) {
              liste.push_back(stamm.Current().id);
            }
          }
          return liste;
        }
        // Any scope other than all, EAN-or-picture and article groups is logged as an error and
        // selects nothing.
        if (FWebExportUmfang != kUmfangArtikelgruppen) {
          host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.GetZuExportierendeArtikel",
                                       "", "GetZuExportierendeArtikel");
          return liste;
        }
        // Templates are listed only when asked for.
        std::unordered_set<int64_t> vorlagen;
        // The set is filled only when templates are excluded, so with templates included nehmen
        // accepts every article.
        if (!FExportArtikelvorlagen) {
          for (bool ok = stamm.First(); ok; ok = stamm.Next()) {
            if (stamm.Current().is_template) vorlagen.insert(stamm.Current().id);
          }
        }
        host::Reader<host::ArticleGroupMember>& mitglieder = *FLeser->Gruppenmitglieder;
        // Restricts the member reader to one group id, feeds each member's article id to fn, and
        // clears the range again for the next group.
        auto gruppe = [&](const std::string& id, auto&& fn) {
          mitglieder.SetRange({id}, {id});
          for (bool ok = mitglieder.First(); ok; ok = mitglieder.Next()) {
            fn(mitglieder.Current().article_id);
          }
          mitglieder.ClearRange();
        };
        auto nehmen = [&](int64_t a) { return !vorlagen.contains(a); };
        if (FArtikelgruppenKind == kAuswahlOder) {
          // In at least one group: group by group, each article once.
          std::unordered_set<int64_t> gesehen;
          // Example: groups G1 {3, 5} and G2 {5, 7} give 3, 5, 7.
          for (const std::string& g : FArtikelgruppen) {
            gruppe(g, [&](int64_t a) {
              if (nehmen(a) && gesehen.insert(a).second) liste.push_back(a);
            });
          }
        } else if (FArtikelgruppenKind == kAuswahlKeine) {
          // In none of the groups: the master in key order.
          std::unordered_set<int64_t> drin;
          // Example: with G1 {3, 5} and master keys 1, 3, 5, 7 the result is 1, 7.
          for (const std::string& g : FArtikelgruppen)
            gruppe(g, [&](int64_t a) { drin.insert(a); });
          for (bool ok = stamm.First(); ok; ok = stamm.Next()) {
            const int64_t a = stamm.Current().id;
            if (!drin.contains(a) && nehmen(a)) liste.push_back(a);
          }
        } else if (!FArtikelgruppen.empty()) {
          // In every group: the first group's articles in its order.
          std::vector<std::unordered_set<int64_t>> andere(FArtikelgruppen.size() - 1);
          for (size_t i = 1; i < FArtikelgruppen.size(); ++i) {
            // The first group is left out of these sets because it drives the output loop below.
            gruppe(FArtikelgruppen[i], [&](int64_t a) { andere[i - 1].insert(a); });
          }
          std::unordered_set<int64_t> gesehen;
          gruppe(FArtikelgruppen.front(), [&](int64_t a) {
            // Example: G1 {3, 5, 9}, G2 {5, 9}, G3 {9} give 9; with a single group andere is
            // empty, all_of is true and every member of it is taken.
            const bool ueberall = std::all_of(andere.begin(), andere.end(),
                                              [&](const auto& s) { return s.contains(a); });
            if (ueberall && nehmen(a) && gesehen.insert(a).second) liste.push_back(a);
          });
        }
        return liste;
      },
      std::vector<int64_t>{});
}

// ---- one article ----

bool TWebShop::Artikel_Lesen(int64_t schluessel, TArtikelDaten& d) {
  Leser& l = *FLeser;
  // d is reused from article to article (Artikel_Bearbeiten passes FArtikel), so every part is
  // reset first; otherwise a failed or missing table would leave the previous article's data in
  // place.
  d.Groessen = nullptr;
  d.Preise.clear();
  d.Warengruppe.reset();
  d.Bestand.clear();
  d.Historie.clear();
  d.LiefVerf.clear();
  d.Barcodes.clear();
  d.AltNummern.clear();
  d.Fremdnummern.clear();
  d.FreieMerkmale.clear();
  d.Zuordnungen.clear();
  d.Artikelgruppen.clear();
  d.Verwendungen.clear();
  d.Bemerkungen.clear();
  d.Liefertermine.clear();
  d.EigeneGTINs.clear();
  d.Etiketten.clear();
  d.SKUs.clear();
  d.ASINs.clear();
  d.GroessenBestand.fill(0);
  d.GroessenDispo.fill(0);
  // Until the master is read, messages name the article by its key; after that step they use its
  // article number.
  std::string nummer = "(Schlüssel " + platform::FormatInt(schluessel) + ")";
  // A reading failure ends the article with its line in the run log and the error log.
  auto schritt = [&](const char* zeile, auto&& lesen) {
    try {
      lesen();
      return true;
    } catch (const std::exception& e) {
      const std::string text = zeile + nummer;
      Log().ErrorLine(text);
      host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.Artikel_Bearbeiten", "",
                                   text + ": " + e.what());
      return false;
    }
  };
  if (!schritt("Fehler beim Lesen des Stamms zu Artikel ", [&] {
        bool gefunden = false;
        // Should the key yield more than one master row, the last one is kept.
        l.FolgeArtikel->Zeilen(schluessel, [&](const host::Article& a) {
          d.Stamm = a;
          gefunden = true;
        });
        if (!gefunden) throw host::ReadError("Der Artikel fehlt im Artikelstamm.");
        nummer = d.Stamm.article_number;
      })) {
    return false;
  }
  if (!schritt("Fehler beim Lesen des Größengangs zu Artikel ", [&] {
        // Size runs are cached by id in the reader set; a load that yields nothing is cached too,
        // so later articles with the same run fail without a second load.
        auto it = l.Groessengaenge.find(d.Stamm.size_run_id);
        if (it == l.Groessengaenge.end()) {
          it = l.Groessengaenge
                   .emplace(d.Stamm.size_run_id,
                            host::Current().Data().LoadSizeRun(d.Stamm.size_run_id))
                   .first;
        }
        if (!it->second) {
          throw host::ReadError("Der Größengang " + d.Stamm.size_run_id + " fehlt.");
        }
        // d.Groessen points into that cache, not into d.
        d.Groessen = &*it->second;
      })) {
    return false;
  }
  if (!schritt("Fehler beim Lesen der Preise zu Artikel ", [&] {
        l.FolgePreise->Zeilen(schluessel, [&](const host::PriceRow& p) { d.Preise.push_back(p); });
      })) {
    return false;
  }
  // A goods group the suite does not have is no failure: the item then lacks its elements.
  if (!schritt("Fehler beim Lesen der Warengruppe zu Artikel ", [&] {
        // The default goods-group system is fetched once and then kept in the reader set for the
        // rest of the run.
        if (l.Warengruppensystem.empty()) {
          l.Warengruppensystem = host::Current().Data().DefaultGoodsGroupSystem();
        }
        // A goods group that is not found leaves d.Warengruppe empty after the reset above, with
        // no error.
        if (l.Warengruppen->Find({l.Warengruppensystem, d.Stamm.goods_group_no})) {
          d.Warengruppe = l.Warengruppen->Current();
        }
      })) {
    return false;
  }
  if (!schritt("Fehler beim Lesen des Bestands zu Artikel ", [&] {
        l.FolgeBestand->Zeilen(schluessel,
                               [&](const host::StockRow& r) { d.Bestand.push_back(r); });
        l.FolgeHistorie->Zeilen(schluessel,
                                [&](const host::PriceHistoryRow& r) { d.Historie.push_back(r); });
        l.FolgeLiefVerf->Zeilen(
            schluessel, [&](const host::SupplierAvailability& r) { d.LiefVerf.push_back(r); });
        l.FolgeBarcodes->Zeilen(schluessel,
                                [&](const host::Barcode& r) { d.Barcodes.push_back(r); });
      })) {
    return false;
  }
  // The item's details, each table beside the article loop. A table whose reader did not open
  // (the suite lacks it) gives nothing; its elements then follow their "not available" rules.
  auto folge = [&](auto& pass, auto& reader, auto& ziel) {
    // A missing or closed reader leaves the target list empty, as cleared at the top.
    if (!reader || !reader->IsOpen()) return;
    pass->Zeilen(schluessel, [&](const auto& r) { ziel.push_back(r); });
  };
  if (!schritt("Fehler beim Lesen der Artikeldetails zu Artikel ", [&] {
        folge(l.FolgeAltNummern, l.AltNummern, d.AltNummern);
        folge(l.FolgeFremdnummern, l.Fremdnummern, d.Fremdnummern);
        folge(l.FolgeFreieMerkmale, l.FreieMerkmale, d.FreieMerkmale);
        folge(l.FolgeZuordnungen, l.Zuordnungen, d.Zuordnungen);
        folge(l.FolgeArtikelgruppen, l.Artikelgruppen, d.Artikelgruppen);
        folge(l.FolgeVerwendungen, l.Verwendungen, d.Verwendungen);
        folge(l.FolgeBemerkungen, l.Bemerkungen, d.Bemerkungen);
        folge(l.FolgeLiefertermine, l.Liefertermine, d.Liefertermine);
        folge(l.FolgeEigeneGTINs, l.EigeneGTINs, d.EigeneGTINs);
        folge(l.FolgeEtiketten, l.Etiketten, d.Etiketten);
        folge(l.FolgeSKUs, l.SKUs, d.SKUs);
        folge(l.FolgeASINs, l.ASINs, d.ASINs);
      })) {
    return false;
  }
  // Per size: the stock of the selected stores in the kinds the item reads (1 and 8, with
  // advised stock 10, with "EXPFILBESTALL" all), and the open order quantities.
  auto filiale = [&](int nr) {
    // FBestFils is the list of selected branch numbers.
    return std::find(FBestFils.begin(), FBestFils.end(), nr) != FBestFils.end();
  };
  for (const host::StockRow& r : d.Bestand) {
    // Only positions 1 to 100 are used, and they index the arrays directly, so slot 0 of
    // GroessenBestand never receives stock.
    if (r.size_position < 1 || r.size_position > 100 || !filiale(r.branch_no)) continue;
    // Example: without the all-kinds option a row of kind 10 counts only when FExportAvis is set;
    // kind 3 never counts; with the option every kind from 1 to 16 counts.
    const bool gelesen = FExportFilBest_AlleTypen ? r.stock_kind >= 1 && r.stock_kind <= 16
                                                  : r.stock_kind == 1 || r.stock_kind == 8 ||
                                                        (r.stock_kind == 10 && FExportAvis);
    if (gelesen) d.GroessenBestand[static_cast<size_t>(r.size_position)] += r.quantity;
  }
  for (const host::PriceHistoryRow& r : d.Historie) {
    // Only rows of type "D" that are not in state 3 count as open order quantities.
    if (r.type != "D" || r.state == 3) continue;
    // Branch 0 counts whatever the branch selection is.
    if (r.branch_no != 0 && !filiale(r.branch_no)) continue;
    // Positions outside 1 to 100 are summed in slot 0, so an open quantity without a valid size is
    // still kept.
    const size_t pos =
        r.size_position >= 1 && r.size_position <= 100 ? static_cast<size_t>(r.size_position) : 0;
    d.GroessenDispo[pos] += r.open_quantity;
  }
  return true;
}

int64_t TWebShop::ErmittleGesBestand(const TArtikelDaten& d) const {
  int64_t summe = 0;
  for (const host::StockRow& r : d.Bestand) {
    // Unlike the per-size sums, no size position is checked here, and kind 10 counts without
    // regard to FExportAvis.
    if (std::find(FBestFils.begin(), FBestFils.end(), r.branch_no) == FBestFils.end()) continue;
    const bool zaehlt = FExportFilBest_AlleTypen
                            ? r.stock_kind >= 1 && r.stock_kind <= 16
                            : r.stock_kind == 1 || r.stock_kind == 8 || r.stock_kind == 10;
    if (zaehlt) summe += r.quantity;
  }
  if (FExportDI && FDIMeInclude) {
    // All slots are added, including slot 0 with the open quantities that had no valid size.
    for (int64_t menge : d.GroessenDispo) summe += menge;
  }
  return summe;
}

int64_t TWebShop::ErmittleGesLiefBestand(const TArtikelDaten& d) const {
  // Figures older than "EXPLIEFVERFSTD" hours are left out when that is above 0.
  std::string grenze;
  if (FExportLiefVerfxStunden > 0) {
    // The cutoff is compared with updated_at as a string; this orders correctly because the format
    // has fixed width, provided updated_at uses the same format.
    grenze = platform::FormatLocal(platform::Now() - std::chrono::hours(FExportLiefVerfxStunden),
                                   "yyyy-mm-ddThh:nn:ss");
  }
  int64_t summe = 0;
  for (const host::SupplierAvailability& a : d.LiefVerf) {
    if (!grenze.empty() && a.updated_at < grenze) continue;
    // Each supplier's figure is reduced by FLiefVerfBestMinus and floored at 0: a quantity of 5
    // with a deduction of 2 adds 3, while a quantity of 1 adds 0.
    summe += std::max<int64_t>(0, a.quantity - FLiefVerfBestMinus);
  }
  return summe;
}

bool IstEigeneGTIN(const TArtikelDaten& d, std::string_view code) {
  // True when the code is one of the article's own assigned GTINs, which Has_EAN does not accept
  // as an EAN.
  return std::any_of(d.EigeneGTINs.begin(), d.EigeneGTINs.end(),
                     [&](const host::GtinAssignment& g) { return g.gtin == code; });
}

bool TWebShop::Has_EAN(const TArtikelDaten& d) const {
  for (const host::Barcode& b : d.Barcodes) {
    std::string code(platform::Trim(b.code));
    if (code.empty() || IstEigeneGTIN(d, code)) continue;
    // Shorter codes are padded with leading zeros to 13 characters, so a 12-digit code gains one
    // '0' before the check-digit test.
    if (FEANUPC13 && code.size() < 13) code.insert(0, 13 - code.size(), '0');
    if (host::EanCheck(code) || (FUPCisEAN && host::UpcCheck(code))) return true;
  }
  return false;
}

bool TWebShop::Has_SchuheDe_BildNr(const TArtikelDaten& d) const {
  // Whitespace alone does not count as a picture number.
  return !platform::Trim(d.Stamm.portal_picture_no).empty();
}

void TWebShop::Artikel_Bearbeiten(int64_t schluessel) {
  // Without progress the article is neither read nor removed from FExportierteArtikel.
  if (!Progress()) return;
  TArtikelDaten& d = FArtikel;
  if (!Artikel_Lesen(schluessel, d)) {
    // Not read, so not written: but it still exists, so the shop keeps it and so does its
    // booking.
    FExportierteArtikel.Entfernen(schluessel);
    return;
  }
  // Articles skipped here or for minimum stock stay in FExportierteArtikel, unlike articles whose
  // reading or writing failed.
  if (FWebExportUmfang == kUmfangEANOderBildNr && !Has_EAN(d) && !Has_SchuheDe_BildNr(d)) {
    Log().Line("Artikel " + d.Stamm.article_number +
               " hat keine EANs und keine Schuhportal-Bildnummer. Kein Export!");
    return;
  }
  // An article below the minimum total stock is kept only when the supplier check is on and
  // suppliers report a positive quantity; the skip is not logged.
  if (ErmittleGesBestand(d) < FMindestbest &&
      !(FLiefVerfBestCheck && ErmittleGesLiefBestand(d) > 0)) {
    return;
  }
  if (Abort()) return;
  if (!SchreibeXMLArtikel(0, d)) {
    FExportierteArtikel.Entfernen(schluessel);
    return;
  }
  ++FAnzArtikel;
  // Entfernen returns false for a key not in FExportierteArtikel, and such an article is recorded
  // with its number as new.
  if (!FExportierteArtikel.Entfernen(schluessel)) {
    FNeueArtikel.push_back({schluessel, d.Stamm.article_number});
  }
}

bool TWebShop::SchreibeXMLArtikel(int art, const TArtikelDaten& d) {
  const std::string nummer = d.Stamm.article_number;
  const bool ok = Guarded(
      "TWebShop.SchreibeXMLArtikel",
      [&] {
        // Kind 1, a catalogue article, is the one the catalogue query found (FKatArtikel).
        if (art != 0 && (art != 1 || !FKatArtikel)) {
          host::Current().Msgs().Show("STANDARD", 991, "Unbekannter Artikeltyp.",
                                      "TWebShop.SchreibeXMLArtikel");
          return false;
        }
        // The replacement count is reset per article, so the log line below reports only this
        // item's replaced characters.
        FVRList_Artikel.Clear();
        FArtikelTyp = art;
        if (art == 0) {
          SchreibeArtikelItem(d);
        } else {
          SchreibeKatArtItem(*FKatArtikel);
        }
        if (FVRList_Artikel.Ersetzt() > 0) {
          Log().Line("Artikel " + nummer + ": " +
                     platform::FormatInt(static_cast<int64_t>(FVRList_Artikel.Ersetzt())) +
                     " in XML unzulässige Zeichen durch \"?\" ersetzt.");
        }
        Log().Line("Daten zu Artikel " + nummer + " in temporäre XML-Datei geschrieben.");
        DiffAbgleich_VollstExport_SHEXFile_Buchen(art, d);
        // The article's picture map goes with it (also when it had no difference).
        if (FBilder) FBilder->Clear();
        return true;
      },
      false);
  // The error line is written for kinds 0 and 1 only; an unknown kind has already shown its
  // message.
  if (!ok && (art == 0 || art == 1)) {
    Log().ErrorLine("Fehler beim Schreiben der Daten zu Artikel " + nummer);
  }
  return ok;
}

bool TWebShop::GroessePasstMindestbestand(const TArtikelDaten& d, int position) {
  // In marketplace mode every size passes without a stock check.
  if (FWebShopfuerAmazon) return true;
  // position indexes the arrays directly, so the caller must pass a size position from 0 to 100.
  const size_t pos = static_cast<size_t>(position);
  int64_t menge = d.GroessenBestand[pos];
  // Example: with a minimum of 2, a stock of 1 and an open quantity of 1, the size passes only
  // when both DI flags are set.
  if (FExportDI && FDIMeGrInclude) menge += d.GroessenDispo[pos];
  if (menge >= FMindestbestGroesse) return true;
  // Without a size run, or without that position in it, the log line names no size.
  const host::SizePosition* p = d.Groessen ? d.Groessen->At(position) : nullptr;
  Log().Line("Artikel " + d.Stamm.article_number +
             " unterschreitet die Mindestmenge in der Größe " +
             (p ? p->short_label : std::string()));
  ++FAnzArtikelVerworfenMinBest;
  return false;
}

}  // namespace vela::generators
