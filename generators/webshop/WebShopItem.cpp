// TWebShop: the item of a normal article, children 1 to 25 and the frame around them (the sizes
// are in WebShopSizes.cpp). Every value goes through the article buffer, so the digest of the
// difference export covers the whole item.
#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <optional>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopItemText.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Host.h"

namespace vela::generators {

namespace {

// Writes one item element per normal article into the export document. SchreibeArtikelItem calls
// the numbered writers 1 to 25 in a fixed order between the item's start and end tags, and hands
// each of them the preloaded TArtikelDaten. The shared lookups (code lists, seasons, groups, VAT
// rates, variant texts and borrowed readers) live in the Nachschlagen object that Nach builds once
// and keeps in FNach. The writers dereference FNach directly, so Nach must run first. Brand names
// and group attributes are cached lazily as they are met. JedeZeile opens a reader, passes every
// row to a callback and closes it again. Schreibe_Plattformen writes the marketplace block from
// credentials it resolves through configuration.
template <class Rec, class Fn>
void JedeZeile(std::unique_ptr<host::Reader<Rec>> rd, Fn&& fn) {
  rd->Open();
  for (bool ok = rd->First(); ok; ok = rd->Next()) fn(rd->Current());
  rd->Close();
}

}  // namespace

// Builds the lookups on the first call only; later calls return the cached object. The whole
// tables are read once per run. The readers are raw pointers borrowed from FLeser, so FLeser must
// outlive FNach.
TWebShop::Nachschlagen& TWebShop::Nach() {
  if (FNach) return *FNach;
  auto n = std::make_unique<Nachschlagen>();
  host::Host& h = host::Current();
  host::Tables& t = h.Data();
  n->Regional = host::ReadRegionalSettings(h.Params());
  // Today is kept as a "yyyy-mm-dd" string, so SchreibeMWST can compare it directly with the
  // valid_from strings.
  n->Heute = platform::FormatLocal(platform::Now(), "yyyy-mm-dd");
  n->Heimatwaehrung = h.Context().Data().home_currency_code;
  n->Steuerland = h.Context().Data().default_tax_country;
  n->Nummerntypen = host::LoadCodeList(t, "number_type");
  n->Standards = host::LoadCodeList(t, "standard");
  n->Verwendungsarten = host::LoadCodeList(t, "usage_type");
  n->Suchstrategien = host::LoadCodeList(t, "usage_search_strategy");
  n->Quellenarten = host::LoadCodeList(t, "relation_source_kind");
  n->Lagerarten = host::LoadCodeList(t, "stock_kind");
  n->SKUTypen = host::LoadCodeList(t, "sku_type");
  // Map keys are taken as they are; a later row with the same key overwrites the earlier one. Size
  // conversions are instead appended per size run.
  JedeZeile(t.Seasons(), [&](const host::Season& s) { n->Saisons[s.season_no] = s; });
  JedeZeile(t.MainGroups(), [&](const host::MainGroup& g) { n->Hauptgruppen[g.key] = g.name; });
  JedeZeile(t.GoodsGroupSystems(), [&](const host::GoodsGroupSystem& s) { n->Systeme[s.key] = s; });
  JedeZeile(t.VatRates(), [&](const host::VatRate& r) {
    // Only rates of the default tax country are kept, so SchreibeMWST never has to filter by
    // country.
    if (r.country == n->Steuerland) n->Steuersaetze.push_back(r);
  });
  JedeZeile(t.VariantTexts(), [&](const host::VariantText& v) {
    n->Varianten[{v.slot, v.id}] = v.text;
  });
  JedeZeile(t.ArticleGroups(), [&](const host::ArticleGroup& g) { n->Artikelgruppen[g.id] = g; });
  JedeZeile(t.SizeConversions(),
            [&](const host::SizeConversion& c) { n->Umrechnungen[c.size_run_id].push_back(c); });
  n->PartnerLeser = FLeser->Partner.get();
  n->MarkenLeser = FLeser->Marken.get();
  n->GruppenMerkmalLeser = FLeser->GruppenMerkmale.get();
  FNach = std::move(n);
  return *FNach;
}

std::string TWebShop::Betrag(double amount) const {
  // Reads FNach without calling Nach, so it may only be used once Nach has run.
  return platform::FormatPadded(amount, 2, 7, FNach->Regional.decimal_separator);
}

void TWebShop::SchreibeArtikelItem(const TArtikelDaten& d) {
  // Must come before every writer, because they all dereference FNach.
  Nach();
  SchreibeXMLTagStart("item");
  SchreibeArtikelTyp(d);
  SchreibeArtikelNummer(d);
  SchreibeAlternativeArtNrn(d);
  SchreibeProduktID(d);
  SchreibeLieferant(d);
  SchreibeLiefArt(d);
  SchreibeSchuheDe_BildNr(d);
  SchreibeMarkenZuordnung(d);
  SchreibeGrossHaendler(d);
  SchreibeBestellnr(d);
  SchreibeDatumse(d);
  // Writers 12 and 13 dereference d.Warengruppe, so they run only when the article has a goods
  // group.
  if (d.Warengruppe) {
    SchreibeWarengruppe(d);
    SchreibeHauptgruppe(d);
  }
  SchreibeArtikelsystemZuordnungen(d);
  SchreibeBezeichnung(d);
  SchreibeFarbe(d);
  SchreibeMerkmale(d);
  SchreibeVarianten(d);
  SchreibeProspekt(d);
  SchreibeMWST(d);
  SchreibeGG(d);
  SchreibeStandard(d);
  SchreibeArtikelgruppen(d);
  SchreibeVART(d);
  SchreibeTexte(d);
  if (FExportPics) SchreibeBilder(d);
  SchreibeBestand_Dispo(d);
  SchreibeXMLTagEnde("item");
}

// 1.
void TWebShop::SchreibeArtikelTyp(const TArtikelDaten&) {
  CodeListenLesen();
  // The entry with code 0 names the type; if there is none, an empty itemtype is written.
  const host::CodeListEntry* normal = FArtikelarten.Find(0);
  SchreibeXMLTagWert("itemtype", normal ? normal->code_text : std::string());
}

// 2.
void TWebShop::SchreibeArtikelNummer(const TArtikelDaten& d) {
  SchreibeXMLTagWert("number", d.Stamm.article_number);
  SchreibeXMLTagWert("numberformated", d.Stamm.number_formatted.empty() ? d.Stamm.article_number
                                                                        : d.Stamm.number_formatted);
}

// 3. Only when the table of alternative numbers is available.
void TWebShop::SchreibeAlternativeArtNrn(const TArtikelDaten& d) {
  // Skipped when the option is off, when there is no reader for the table, or when that reader is
  // closed.
  if (!FExportAlternativeArtNrn || !FLeser->AltNummern || !FLeser->AltNummern->IsOpen()) return;
  SchreibeXMLTagStart("alternatenumbers");
  for (const host::AlternativeNumber& n : d.AltNummern) {
    SchreibeXMLTagStart("item");
    SchreibeXMLTagWert("type", FNach->Nummerntypen.Name(n.number_type));
    SchreibeXMLTagWert("value", n.value);
    SchreibeXMLTagEnde("item");
  }
  SchreibeXMLTagEnde("alternatenumbers");
}

// 4. The product id trio in decimal.
void TWebShop::SchreibeProduktID(const TArtikelDaten& d) {
  // Product ids 12, 3 and 7 give "12-3-7".
  SchreibeXMLTagWert("productid", platform::FormatInt(d.Stamm.product_id_a) + "-" +
                                      platform::FormatInt(d.Stamm.product_id_b) + "-" +
                                      platform::FormatInt(d.Stamm.product_id_c));
}

// The id is always written, even for an unknown partner. Name, ILN and VAT id are added only when
// the partner is known and the field is not empty.
void TWebShop::SchreibePartner(std::string_view element, int64_t partner_no) {
  const std::optional<host::BusinessPartner>& p = FNach->PartnerNr(partner_no);
  SchreibeXMLTagStart(element);
  SchreibeXMLTagWert("id", platform::FormatInt(partner_no));
  if (p && !p->name.empty()) SchreibeXMLTagWert("name", p->name);
  if (p && !p->iln.empty()) SchreibeXMLTagWert("iln", p->iln);
  if (p && !p->vat_id.empty()) SchreibeXMLTagWert("vatid", p->vat_id);
  SchreibeXMLTagEnde(element);
}

// 5. Only when the producer is known to the suite's business partners.
void TWebShop::SchreibeLieferant(const TArtikelDaten& d) {
  if (!FNach->PartnerNr(d.Stamm.supplier_partner_no)) return;
  SchreibePartner("producer", d.Stamm.supplier_partner_no);
}

// 6.
void TWebShop::SchreibeLiefArt(const TArtikelDaten& d) {
  if (!d.Stamm.supplier_article_no.empty()) {
    SchreibeXMLTagWert("produceritem", d.Stamm.supplier_article_no);
  }
}

// 7.
void TWebShop::SchreibeSchuheDe_BildNr(const TArtikelDaten& d) {
  if (!d.Stamm.portal_picture_no.empty()) {
    SchreibeXMLTagWert("schuhede_bildnr", d.Stamm.portal_picture_no);
  }
}

// 8. The brand's id comes from the brand dictionary of "producerdata".
void TWebShop::SchreibeMarkenZuordnung(const TArtikelDaten& d) {
  if (!FExportHerstMarken) return;
  Nachschlagen& n = *FNach;
  // Marken caches brand id to optional name. A miss is stored as nullopt, so the reader is asked
  // at most once per id, and brand 0 is never looked up.
  auto it = n.Marken.find(d.Stamm.brand_id);
  if (it == n.Marken.end()) {
    std::optional<std::string> name;
    if (d.Stamm.brand_id != 0 && n.MarkenLeser->IsOpen() &&
        n.MarkenLeser->Find({d.Stamm.brand_id})) {
      name = n.MarkenLeser->Current().name;
    }
    it = n.Marken.emplace(d.Stamm.brand_id, std::move(name)).first;
  }
  const std::string name = it->second.value_or("<Marke nicht gefunden>");
  // Unknown brands write no element at all. A name that FMarkenDict does not contain gets an "ID"
  // element with the placeholder text and no name.
  if (name == "<Marke nicht gefunden>") return;
  SchreibeXMLTagStart("brand");
  auto id = FMarkenDict.find(name);
  if (id == FMarkenDict.end()) {
    SchreibeXMLTagWert("ID", "Unbekannte Marken-ID");
  } else {
    SchreibeXMLTagWert("id", id->second);
    SchreibeXMLTagWert("name", name);
  }
  SchreibeXMLTagEnde("brand");
}

// 9. Only when the article has a wholesaler known to the suite.
void TWebShop::SchreibeGrossHaendler(const TArtikelDaten& d) {
  framework::Guarded("SchreibeGrossHaendler", [&] {
    // Partner numbers of 0 or below, and numbers the suite does not know, write nothing.
    if (d.Stamm.wholesaler_partner_no <= 0) return;
    if (!FNach->PartnerNr(d.Stamm.wholesaler_partner_no)) return;
    SchreibePartner("supplier", d.Stamm.wholesaler_partner_no);
  });
}

// 10.
void TWebShop::SchreibeBestellnr(const TArtikelDaten& d) {
  if (!d.Stamm.order_no.empty()) SchreibeXMLTagWert("supplieritem", d.Stamm.order_no);
}

// 11. From the transaction history, newest first.
void TWebShop::SchreibeDatumse(const TArtikelDaten& d) {
  Nachschlagen& n = *FNach;
  std::vector<const host::PriceHistoryRow*> historie;
  historie.reserve(d.Historie.size());
  for (const host::PriceHistoryRow& r : d.Historie) historie.push_back(&r);
  // Newest first: by date string in descending order, then by id in descending order. Because the
  // dates are "yyyy-mm-dd", the string order is also chronological.
  std::sort(historie.begin(), historie.end(), [](const auto* a, const auto* b) {
    return a->date != b->date ? a->date > b->date : a->id > b->id;
  });
  const host::PriceHistoryRow* zugang = nullptr;
  const host::PriceHistoryRow* bestellung = nullptr;
  bool offene = false;
  // Takes the newest "W" row and the newest "D" row, and notes whether any "D" row has a state
  // other than 3.
  for (const host::PriceHistoryRow* r : historie) {
    if (r->type == "W" && !zugang) zugang = r;
    if (r->type == "D") {
      if (!bestellung) bestellung = r;
      if (r->state != 3) offene = true;
    }
  }
  SchreibeXMLTagStart("dates");
  if (zugang) {
    SchreibeXMLTagWert("lastintakedate", zugang->date);
    auto saison = n.Saisons.find(d.Stamm.age_season_no);
    SchreibeXMLTagWert("alterssaison",
                       platform::FormatInt(d.Stamm.age_season_no) + " " +
                           (saison == n.Saisons.end() ? std::string() : saison->second.text));
    if (saison != n.Saisons.end()) {
      std::string kurz = saison->second.short_code;
      // Pads the short code to three digits with leading zeros: "7" becomes "007", while "1234"
      // stays as it is.
      if (kurz.size() < 3) kurz.insert(0, 3 - kurz.size(), '0');
      SchreibeXMLTagWert("alterssaisonkurzziffer", kurz);
    }
  }
  if (bestellung) SchreibeXMLTagWert("lastorderdate", bestellung->date);
  // The intakes list is written only when at least one "W" row exists.
  if (FExportWE && zugang) {
    // The walk stops at the first transaction "EXPORTWEANZTAGE" days or more before today.
    const auto heute = platform::ParseDate(n.Heute, "yyyy-mm-dd");
    SchreibeXMLTagStart("intakes");
    for (const host::PriceHistoryRow* r : historie) {
      const auto tag = platform::ParseDate(r->date, "yyyy-mm-dd");
      if (heute && tag) {
        const auto tage = (std::chrono::sys_days(*heute) - std::chrono::sys_days(*tag)).count();
        // Because the rows run newest first, every later row is older. With FExportWEAnzTage 30, a
        // row 29 days old is written, and the first row that is 30 days old ends the walk,
        // whatever its type. Rows whose dates cannot be parsed never stop the walk.
        if (tage >= FExportWEAnzTage) break;
      }
      if (r->type != "W") continue;
      SchreibeXMLTagStart("intake");
      SchreibeXMLTagWert("intakedate", r->date);
      SchreibeXMLTagEnde("intake");
    }
    SchreibeXMLTagEnde("intakes");
  }
  if (FExportDI && offene) {
    SchreibeXMLTagStart("orders");
    for (const host::PriceHistoryRow* r : historie) {
      // Only the "D" rows not in state 3 are listed, which are the same rows that set offene.
      if (r->type != "D" || r->state == 3) continue;
      SchreibeXMLTagStart("order");
      SchreibeXMLTagWert("orderdate", r->date);
      // The first date of the order's schedule (the dates come by order, then seq).
      for (const host::DeliveryDate& l : d.Liefertermine) {
        if (l.order_id != r->id) continue;
        SchreibeXMLTagWert("deliverydate", l.date);
        break;
      }
      SchreibeXMLTagEnde("order");
    }
    SchreibeXMLTagEnde("orders");
  }
  SchreibeXMLTagEnde("dates");
}

// 12. The goods group in the default system, with the levels of its system's pattern.
void TWebShop::SchreibeWarengruppe(const TArtikelDaten& d) {
  Nachschlagen& n = *FNach;
  const host::GoodsGroup& g = *d.Warengruppe;
  const host::GoodsGroupSystem* system = nullptr;
  // An unknown system gives empty names and an empty structures element.
  if (auto it = n.Systeme.find(g.system_key); it != n.Systeme.end()) system = &it->second;
  SchreibeXMLTagStart("articlesystem");
  SchreibeXMLTagWert("id", g.number);
  SchreibeXMLTagWert("text", g.text.empty() ? "Warengruppe: " + g.number : g.text);
  SchreibeXMLTagWert("system", system ? system->name : std::string());
  SchreibeXMLTagWert("systemhierarchy", system ? system->hierarchy_name : std::string());
  SchreibeXMLTagStart("structures");
  if (system) {
    for (const WebShopEbene& e : Ebenen(system->pattern, g.number)) {
      // One structure per level that Ebenen derives from the pattern and the group number. A level
      // that cannot be found is written with the text "n.a.".
      const std::optional<host::GoodsGroup>& stufe =
          n.Gruppe(*FLeser->Warengruppen, g.system_key, e.Kennung);
      SchreibeXMLTagStart("structure");
      SchreibeXMLTagWert("id", e.Kennung);
      SchreibeXMLTagWert("text", stufe && !stufe->text.empty() ? stufe->text : "n.a.");
      SchreibeXMLTagEnde("structure");
    }
  }
  SchreibeXMLTagEnde("structures");
  auto key = std::make_pair(g.system_key, g.number);
  auto it = n.GruppenMerkmale.find(key);
  // Attributes are cached per system and group number. A closed reader caches an empty list, so it
  // is never asked again for that key.
  if (it == n.GruppenMerkmale.end()) {
    std::vector<host::GoodsGroupAttribute> merkmale;
    host::Reader<host::GoodsGroupAttribute>& rd = *n.GruppenMerkmalLeser;
    if (rd.IsOpen()) {
      // The range covers exactly this group; it is cleared afterwards, so the shared reader is
      // left unrestricted for later lookups.
      rd.SetRange({g.system_key, g.number}, {g.system_key, g.number});
      for (bool ok = rd.First(); ok; ok = rd.Next()) merkmale.push_back(rd.Current());
      rd.ClearRange();
    }
    it = n.GruppenMerkmale.emplace(std::move(key), std::move(merkmale)).first;
  }
  SchreibeXMLTagStart("attributes");
  for (const host::GoodsGroupAttribute& a : it->second) {
    // Free attributes, and attributes without an id or a value, are left out.
    if (a.is_free || a.attribute_id.empty() || a.value.empty()) continue;
    SchreibeXMLTagStart("attribute");
    SchreibeXMLTagWert("id", a.attribute_id);
    SchreibeXMLTagWert("value", a.value);
    SchreibeXMLTagEnde("attribute");
  }
  SchreibeXMLTagEnde("attributes");
  SchreibeXMLTagEnde("articlesystem");
}

// 13.
void TWebShop::SchreibeHauptgruppe(const TArtikelDaten& d) {
  const std::string& key = d.Warengruppe->main_group;
  auto it = FNach->Hauptgruppen.find(key);
  SchreibeXMLTagStart("maingroup");
  SchreibeXMLTagWert("id", key);
  SchreibeXMLTagWert("text", it == FNach->Hauptgruppen.end() ? std::string() : it->second);
  SchreibeXMLTagEnde("maingroup");
}

// 14. Always written: the alternative systems of "ALTWGS" in settings order.
void TWebShop::SchreibeArtikelsystemZuordnungen(const TArtikelDaten& d) {
  Nachschlagen& n = *FNach;
  SchreibeXMLTagStart("ArticlesystemZuordnungen");
  // Follows the order of FAltWGS and skips systems the article has no assignment in. An unknown
  // system is written under its key. Groups the reader cannot find are dropped, so Kategorien can
  // be empty.
  for (const std::string& system : FAltWGS) {
    const bool zugeordnet =
        std::any_of(d.Zuordnungen.begin(), d.Zuordnungen.end(),
                    [&](const host::GoodsGroupAssignment& z) { return z.system_key == system; });
    if (!zugeordnet) continue;
    auto s = n.Systeme.find(system);
    SchreibeXMLTagStart("ArticlesystemZuord");
    SchreibeXMLTagWert("system", s == n.Systeme.end() ? system : s->second.name);
    SchreibeXMLTagStart("Kategorien");
    for (const host::GoodsGroupAssignment& z : d.Zuordnungen) {
      if (z.system_key != system) continue;
      if (!n.Gruppe(*FLeser->Warengruppen, system, z.group_no)) continue;
      SchreibeXMLTagWert("KategorieID", z.group_no);
    }
    SchreibeXMLTagEnde("Kategorien");
    SchreibeXMLTagEnde("ArticlesystemZuord");
  }
  SchreibeXMLTagEnde("ArticlesystemZuordnungen");
}

// 15.
void TWebShop::SchreibeBezeichnung(const TArtikelDaten& d) {
  std::string name;
  // FMerkmalBez 1 to 6 selects a feature as the name; any other value, or an empty feature, falls
  // back to the description. If both are empty, nothing is written.
  if (FMerkmalBez >= 1 && FMerkmalBez <= 6) name = d.Stamm.features[FMerkmalBez - 1];
  if (name.empty()) name = d.Stamm.description;
  if (!name.empty()) SchreibeXMLTagWert("modelname", name);
}

// 16.
void TWebShop::SchreibeFarbe(const TArtikelDaten& d) {
  if (FMerkmalFarb < 1 || FMerkmalFarb > 6) return;
  const std::string& farbe = d.Stamm.features[FMerkmalFarb - 1];
  if (!farbe.empty()) SchreibeXMLTagWert("color", farbe);
}

// 17. Always written: the six features, the free attributes, the numbers of other clients.
void TWebShop::SchreibeMerkmale(const TArtikelDaten& d) {
  auto merkmal = [&](std::string_view id, std::string_view value) {
    SchreibeXMLTagStart("attribute");
    SchreibeXMLTagWert("id", id);
    SchreibeXMLTagWert("value", value);
    SchreibeXMLTagEnde("attribute");
  };
  SchreibeXMLTagStart("attributes");
  for (size_t i = 0; i < 6; ++i) {
    // A feature is written only when both its id and its value are set.
    if (!d.Stamm.feature_ids[i].empty() && !d.Stamm.features[i].empty()) {
      merkmal(d.Stamm.feature_ids[i], d.Stamm.features[i]);
    }
  }
  for (const host::FreeAttributeValue& a : d.FreieMerkmale) {
    if (!a.value.empty()) merkmal(a.attribute_id, a.value);
  }
  if (FBMHaendlerArtNr) {
    std::vector<const host::ForeignNumber*> fremde;
    for (const host::ForeignNumber& f : d.Fremdnummern) {
      // Only kind 3 numbers with an owner above 0 are kept. stable_sort keeps the input order
      // among numbers of the same owner.
      if (f.kind == 3 && f.owner_no > 0) fremde.push_back(&f);
    }
    std::stable_sort(fremde.begin(), fremde.end(),
                     [](const auto* a, const auto* b) { return a->owner_no < b->owner_no; });
    for (const host::ForeignNumber* f : fremde) {
      merkmal("Artikelnummer Mandant " + platform::FormatInt(f->owner_no), f->number);
    }
  }
  SchreibeXMLTagEnde("attributes");
}

// 18.
void TWebShop::SchreibeVarianten(const TArtikelDaten& d) {
  const std::array<const std::string*, 3> felder = {&d.Stamm.variant_1_id, &d.Stamm.variant_2_id,
                                                    &d.Stamm.variant_3_id};
  // With all three variant ids empty, the variants element is left out entirely.
  if (std::all_of(felder.begin(), felder.end(), [](const auto* f) { return f->empty(); })) return;
  SchreibeXMLTagStart("variants");
  for (int slot = 1; slot <= 3; ++slot) {
    const std::string& id = *felder[static_cast<size_t>(slot - 1)];
    if (id.empty()) continue;
    SchreibeXMLTagStart("variant");
    SchreibeXMLTagWert("varname", "Variante" + platform::FormatInt(slot));
    SchreibeXMLTagWert("id", id);
    // Variant texts are keyed by slot and id, so the same id can have different texts in different
    // slots.
    auto text = FNach->Varianten.find({slot, id});
    if (text != FNach->Varianten.end()) SchreibeXMLTagWert("text", text->second);
    SchreibeXMLTagEnde("variant");
  }
  SchreibeXMLTagEnde("variants");
}

// 19.
void TWebShop::SchreibeProspekt(const TArtikelDaten& d) {
  const std::string prospekt = OhneDoppelnull(d.Stamm.flyer_code);
  // The trimmed value decides whether the element is written, but the untrimmed value is what goes
  // into the document.
  if (!platform::Trim(prospekt).empty()) SchreibeXMLTagWert("flyer", prospekt);
}

// 20. Today's rate of the VAT code in the default tax country.
void TWebShop::SchreibeMWST(const TArtikelDaten& d) {
  Nachschlagen& n = *FNach;
  const host::VatRate* gilt = nullptr;
  for (const host::VatRate& r : n.Steuersaetze) {
    // valid_from and Heute are compared as strings, so rates that start in the future are ignored.
    // Among the remaining rates, the one with the latest valid_from wins.
    if (r.vat_code != d.Stamm.vat_code || r.valid_from > n.Heute) continue;
    if (!gilt || r.valid_from > gilt->valid_from) gilt = &r;
  }
  // Missing rates, and rates of 0.01 or less, write no vat element.
  if (!gilt || gilt->rate <= 0.01) return;
  SchreibeXMLTagStart("vat");
  SchreibeXMLTagWert("id", platform::FormatInt(d.Stamm.vat_code));
  SchreibeXMLTagWert("value",
                     platform::FormatPadded(gilt->rate, 2, 2, n.Regional.decimal_separator));
  SchreibeXMLTagEnde("vat");
}

// 21.
void TWebShop::SchreibeGG(const TArtikelDaten& d) {
  // The size table "000" is treated like a missing one.
  if (!d.Groessen || d.Groessen->id == "000") return;
  SchreibeXMLTagStart("sizetable");
  SchreibeXMLTagWert("id", d.Groessen->id);
  SchreibeXMLTagWert("text", d.Groessen->text);
  SchreibeXMLTagEnde("sizetable");
}

// 22. Empty when the suite does not know the code.
void TWebShop::SchreibeStandard(const TArtikelDaten& d) {
  SchreibeXMLTagWert("standard", FNach->Standards.Name(d.Stamm.standard_code));
}

// 23.
void TWebShop::SchreibeArtikelgruppen(const TArtikelDaten& d) {
  if (d.Artikelgruppen.empty()) return;
  SchreibeXMLTagStart("itemgroups");
  for (const host::ArticleGroupMember& m : d.Artikelgruppen) {
    SchreibeXMLTagStart("itemgroup");
    SchreibeXMLTagWert("id", m.group_id);
    auto g = FNach->Artikelgruppen.find(m.group_id);
    // A non-blank second id is written as a second id element inside the same itemgroup.
    if (g != FNach->Artikelgruppen.end() && !platform::Trim(g->second.second_id).empty()) {
      SchreibeXMLTagWert("id", g->second.second_id);
    }
    SchreibeXMLTagEnde("itemgroup");
  }
  SchreibeXMLTagEnde("itemgroups");
}

// 24. The related articles: "VE" first (once), then each other selected type the usage service
// knows, in settings order; a group only when the article has relations of its type.
void TWebShop::SchreibeVART(const TArtikelDaten& d) {
  Nachschlagen& n = *FNach;
  std::vector<std::string> typen;
  for (const std::string& code : FArtVerwTypen) {
    // Only types that the usage code list knows are kept; if none are left, nothing is written,
    // not even "VE".
    if (n.Verwendungsarten.CodeOf(code)) typen.push_back(code);
  }
  if (typen.empty()) return;
  // "VE" always comes first and appears only once. Settings "A, VE" give the order VE, A.
  std::vector<std::string> gruppen = {"VE"};
  for (const std::string& t : typen) {
    if (std::find(gruppen.begin(), gruppen.end(), t) == gruppen.end()) gruppen.push_back(t);
  }
  for (const std::string& typ : gruppen) {
    const bool hat =
        std::any_of(d.Verwendungen.begin(), d.Verwendungen.end(),
                    [&](const host::ArticleRelation& r) { return r.usage_type == typ; });
    if (!hat) continue;
    const std::optional<int> code = n.Verwendungsarten.CodeOf(typ);
    const std::string name = code ? n.Verwendungsarten.Name(*code) : std::string();
    SchreibeXMLTagStart("relateditems");
    for (const host::ArticleRelation& r : d.Verwendungen) {
      if (r.usage_type != typ) continue;
      SchreibeXMLTagStart("relateditem");
      SchreibeXMLTagWert("type", name);
      if (!r.relation_id.empty()) SchreibeXMLTagWert("relationid", r.relation_id);
      SchreibeXMLTagWert("number", r.number);
      SchreibeXMLTagWert("numberformated", r.number_formatted);
      auto partner = [&](std::string_view element, int64_t nr) {
        const std::optional<host::BusinessPartner>& p = n.PartnerNr(nr);
        // A partner is written when its number is above 0, or when the suite knows it under a
        // name.
        if (nr > 0 || (p && !p->name.empty())) SchreibePartner(element, nr);
      };
      partner("producer", r.supplier_partner_no);
      if (!r.supplier_article_no.empty()) {
        SchreibeXMLTagWert("produceritem", r.supplier_article_no);
      }
      partner("supplier", r.wholesaler_partner_no);
      if (!platform::Trim(r.order_no).empty()) SchreibeXMLTagWert("supplieritem", r.order_no);
      if (typ == "VE") {
        const std::string quelle = n.Quellenarten.Name(r.source_kind);
        // The source is written only in the "VE" group, and not when its name is a single space.
        if (quelle != " ") SchreibeXMLTagWert("source", quelle);
      }
      SchreibeXMLTagEnde("relateditem");
    }
    SchreibeXMLTagEnde("relateditems");
  }
}

// 25. The remarks of "BEMERKEXPORT", each converted to its entry's format.
void TWebShop::SchreibeTexte(const TArtikelDaten& d) {
  static constexpr std::array<const char*, 10> kNamen = {
      "comment",     "commentext",  "commentint",  "commentadd1", "commentadd2",
      "commentadd3", "commentadd4", "commentadd5", "commentadd6", "commentadd7"};
  for (const TBemerkungsRec& e : FBemerkExport) {
    // Kinds 1 to 10 index kNamen. Only the first remark of each kind is used.
    if (e.Art < 1 || e.Art > 10) continue;
    const auto it =
        std::find_if(d.Bemerkungen.begin(), d.Bemerkungen.end(),
                     [&](const host::ArticleRemark& r) { return r.remark_kind == e.Art; });
    if (it == d.Bemerkungen.end()) continue;
    // Target format: 2 gives 'R', 3 gives 'H', anything else gives 'T'. The source format is the
    // first character of the remark's format, or 'T' when that is empty.
    const char ziel = e.Format == 2 ? 'R' : e.Format == 3 ? 'H' : 'T';
    const char quelle = it->format.empty() ? 'T' : it->format.front();
    const std::string text = TextKonvertieren(it->text, quelle, ziel);
    std::vector<std::string_view> zeilen;
    size_t start = 0;
    // Splits on '\n' and drops empty lines: "a\n\nb" gives the lines "a" and "b". A remark with
    // only empty lines writes no element.
    for (;;) {
      const size_t at = text.find('\n', start);
      const std::string_view z = std::string_view(text).substr(
          start, at == std::string::npos ? std::string::npos : at - start);
      if (!z.empty()) zeilen.push_back(z);
      if (at == std::string::npos) break;
      start = at + 1;
    }
    if (zeilen.empty()) continue;
    const char* name = kNamen[static_cast<size_t>(e.Art - 1)];
    SchreibeXMLTagStart(name);
    for (std::string_view z : zeilen) SchreibeXMLTagWert("line", z);
    SchreibeXMLTagEnde(name);
  }
}

}  // namespace vela::generators

namespace vela::generators {

// Marketplace mode: "marketplaces" / "amazon" / "settings" with the seller id and the token of the
// account, read now from the configuration store (their values are references into the suite's
// secret store). The token goes into the document and nowhere else. Missing credentials leave
// both elements empty and are an error of the run.
void TWebShop::Schreibe_Plattformen() {
  std::string id, token;
  const bool ok = framework::Guarded(
      "TWebShop.Schreibe_Plattformen",
      [&] {
        host::Host& h = host::Current();
        const std::string konto = platform::FormatInt(h.Context().ClientNo());
        const std::optional<std::vector<std::string>> zeilen =
            h.Configs().Load({h.Context().ContextText(), "VODOVE", "AMWSKEY"}, konto);
        auto wert = [&](std::string_view key) {
          std::string ref;
          for (const std::string& z : zeilen.value_or(std::vector<std::string>{})) {
            // Keys are matched without regard to case, and the last matching line wins.
            if (z.size() > key.size() && z[key.size()] == '=' &&
                platform::EqualsIgnoreCase(std::string_view(z).substr(0, key.size()), key)) {
              ref = z.substr(key.size() + 1);
            }
          }
          if (ref.empty()) {
            throw std::runtime_error("Zugangsdaten des Marktplatzes fehlen (" + std::string(key) +
                                     ", Konto " + konto + ").");
          }
          return h.Secrets().Resolve(ref);
        };
        id = wert("SELLERID");
        token = wert("SPAPIToken");
        return true;
      },
      false);
  // On a failure inside Guarded, both values are cleared, so a half-read pair is never written.
  if (!ok) {
    id.clear();
    token.clear();
  }
  // Both values are passed through XmlSafeText before they are written.
  platform::XmlSafeText(id);
  platform::XmlSafeText(token);
  FSaxWriter.StartElement("marketplaces");
  FSaxWriter.StartElement("amazon");
  FSaxWriter.StartElement("settings");
  FSaxWriter.WriteElement("id", id);
  FSaxWriter.WriteElement("token", token);
  // The three EndElement calls close settings, amazon and marketplaces, in the reverse order of
  // the starts.
  FSaxWriter.EndElement();
  FSaxWriter.EndElement();
  FSaxWriter.EndElement();
}

}  // namespace vela::generators
