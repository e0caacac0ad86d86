// TWebShop: the section "producerdata": the brands (which fill the brand dictionary the items'
// "brand" elements use), then the producers of the listed articles with their remarks, logos,
// brands, addresses and product-safety contacts; and the logo files of producers and brands.
#include <set>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopItemText.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Host.h"

namespace vela::generators {

using framework::Guarded;

namespace {

void Wert(platform::XmlWriter& w, std::string_view name, std::string value) {
  platform::XmlSafeText(value);
  w.WriteElement(name, value);
}

// The elements an address gives, in their order, the empty ones left out.
std::vector<std::pair<const char*, std::string>> AdressFelder(const host::Address& a) {
  std::string name;
  for (const std::string* n : {&a.name_1, &a.name_2, &a.name_3}) {
    if (n->empty()) continue;
    if (!name.empty()) name += ' ';
    name += *n;
  }
  std::string strasse = a.street;
  if (!a.house_no.empty()) strasse += (strasse.empty() ? "" : " ") + a.house_no;
  std::vector<std::pair<const char*, std::string>> out;
  auto feld = [&](const char* element, const std::string& wert) {
    if (!wert.empty()) out.emplace_back(element, wert);
  };
  feld("name", name);
  feld("street", strasse);
  feld("zipcode", a.postcode);
  feld("city", a.city);
  feld("countrycode", a.country_code);
  feld("email", a.email);
  feld("phonenumber", a.phone);
  return out;
}

}  // namespace

// Collects each distinct (client_no, supplier_partner_no) pair of the listed articles in a
// std::set, so FHerstellerliste ends up sorted by client, then partner, with no repeats. Articles
// whose supplier number is zero or below add nothing.
void TWebShop::Vorlauf_Hersteller_Ermitteln(const std::vector<int64_t>& artikel) {
  std::set<TIntPair> hersteller;
  Guarded("TWebShop.Vorlauf_Hersteller_Ermitteln", [&] {
    // The master data only, in one pass beside the list (repositioned for group order).
    TFolge<host::Article, &host::Article::id> stamm(*FLeser->Artikel);
    for (int64_t schluessel : artikel) {
      if (Abort()) break;
      try {
        bool gefunden = false;
        // Zeilen calls the lambda once for each master row with this key; gefunden records whether
        // there was any row, so an article missing from the master data raises ReadError.
        stamm.Zeilen(schluessel, [&](const host::Article& a) {
          gefunden = true;
          if (a.supplier_partner_no > 0) {
            hersteller.insert(
                {static_cast<int32_t>(a.client_no), static_cast<int32_t>(a.supplier_partner_no)});
          }
        });
        if (!gefunden) throw host::ReadError("Der Artikel fehlt im Artikelstamm.");
      } catch (const std::exception& e) {
        const std::string text = "Vorlauf: Fehler beim Lesen des Stamms zu Artikel (Schlüssel " +
                                 platform::FormatInt(schluessel) + ")";
        Log().ErrorLine(text);
        host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.Vorlauf_Hersteller_Ermitteln",
                                     "", text + ": " + e.what());
      }
    }
  });
  // This runs outside Guarded, so the list keeps what was gathered before a cancel or an escaped
  // failure.
  FHerstellerliste.assign(hersteller.begin(), hersteller.end());
}

bool TWebShop::Vorlauf_Herstellerdaten_Ausgeben() {
  return Guarded(
      "TWebShop.Vorlauf_Herstellerdaten_Ausgeben",
      [&] {
        Nachschlagen& n = Nach();
        host::Tables& t = host::Current().Data();
        FSaxWriter.StartElement("producerdata");
        // The brands go first because they fill FMarkenDict, which the brand lookups below read.
        // When brand export is off, the dictionary is not refilled here.
        if (FExportHerstMarken && !Marken_Alle_Ausgeben()) return false;
        auto adressen = t.Addresses();
        adressen->Open();
        auto marken_der_hersteller = t.ProducerBrands();
        marken_der_hersteller->Open();
        host::Reader<host::Brand>& marken = *FLeser->Marken;
        FSaxWriter.StartElement("producerlist");
        for (const TIntPair& h : FHerstellerliste) {
          if (Abort()) break;
          // Only the partner number (Int2) is looked up; the client number in Int1 is not used
          // when writing.
          const std::optional<host::BusinessPartner>& p = n.PartnerNr(h.Int2);
          if (!p) continue;  // a producer the suite's partners do not know is left out
          FSaxWriter.StartElement("producer");
          Wert(FSaxWriter, "ID", platform::FormatInt(p->partner_no));
          if (FExportHerstBem) SchreibePromotext("PRODUCER", p->partner_no, FExportHerstBemFormat);
          if (FExportHerstLogos) Logos_Exportieren("HERST", p->partner_no);
          if (FExportHerstMarken) {
            FSaxWriter.StartElement("brands");
            // Limits the producer-brand rows to this partner, so First/Next visit only its brands.
            marken_der_hersteller->SetRange({p->partner_no}, {p->partner_no});
            for (bool ok = marken_der_hersteller->First(); ok; ok = marken_der_hersteller->Next()) {
              const int64_t brand = marken_der_hersteller->Current().brand_id;
              // This text is kept when the brand reader is closed, the brand id is not found, or
              // its name is not in FMarkenDict. A brand whose name is a duplicate therefore gets
              // the ID of the first brand with that name.
              std::string id = "Unbekannte Marken-ID";
              if (marken.IsOpen() && marken.Find({brand})) {
                auto it = FMarkenDict.find(marken.Current().name);
                if (it != FMarkenDict.end()) id = it->second;
              }
              FSaxWriter.StartElement("brand");
              Wert(FSaxWriter, "ID", id);
              FSaxWriter.EndElement();
            }
            FSaxWriter.EndElement();
          }
          // Stays empty when the producer has no address that can be found, so any non-empty
          // product-safety address then differs and is written.
          std::vector<std::pair<const char*, std::string>> eigene;
          if (p->address_id != 0 && adressen->Find({p->address_id})) {
            eigene = AdressFelder(adressen->Current());
            SchreibeAdresseKontaktDaten(adressen->Current());
          }
          // The product-safety contact, when what it would write differs from the producer's.
          if (p->gpsr_address_id != 0 && adressen->Find({p->gpsr_address_id})) {
            // The comparison is on the written fields, not on the address ids. For example, two
            // separate address records with the same name, street, city and so on give no eu_gpsr
            // element.
            if (AdressFelder(adressen->Current()) != eigene) {
              FSaxWriter.StartElement("eu_gpsr");
              SchreibeAdresseKontaktDaten(adressen->Current());
              FSaxWriter.EndElement();
            }
          }
          FSaxWriter.EndElement();
        }
        FSaxWriter.EndElement();
        FSaxWriter.EndElement();
        // These readers are closed only when the method finishes normally.
        adressen->Close();
        marken_der_hersteller->Close();
        return true;
      },
      // A failure other than the cancel leaves the document broken: it is not saved either.
      false);
}

bool TWebShop::Marken_Alle_Ausgeben() {
  SetFileName("Schreibe Herstellerdaten");
  FMarkenDict.clear();
  auto rd = host::Current().Data().Brands();
  rd->Open();
  // An empty brand table writes no brands element at all.
  if (rd->First()) {
    FSaxWriter.StartElement("brands");
    for (bool ok = true; ok; ok = rd->Next()) {
      if (!Progress()) return false;
      const host::Brand m = rd->Current();
      const std::string id = platform::FormatInt(m.id);
      // A name given twice: the first brand keeps it.
      if (!FMarkenDict.emplace(m.name, id).second) {
        Log().Line("Markenname " + m.name + " ist doppelt; Marke " + id +
                   " wird im Markenverzeichnis übergangen.");
      }
      FSaxWriter.StartElement("brand");
      Wert(FSaxWriter, "ID", id);
      if (!m.name.empty()) Wert(FSaxWriter, "name", m.name);
      if (!m.url.empty()) Wert(FSaxWriter, "url", m.url);
      if (!m.email.empty()) Wert(FSaxWriter, "email", m.email);
      if (!m.last_modified.empty()) Wert(FSaxWriter, "lastmodificationdate", m.last_modified);
      SchreibePromotext("BRAND", m.id, FExportHerstMarkenBemFormat);
      Logos_Exportieren("MARKE", m.id);
      FSaxWriter.EndElement();
      if (Abort()) return false;
    }
    FSaxWriter.EndElement();
  }
  rd->Close();
  SetFileName(FTmpFilename);
  // Reports false when a cancel is pending, even after a complete pass.
  return !Abort();
}

void TWebShop::SchreibePromotext(std::string_view besitzer, int64_t id, int format) {
  auto rd = host::Current().Data().OwnerRemarks();
  rd->Open();
  // The owner's first remark.
  if (!rd->Find({std::string(besitzer), id})) return;
  const host::OwnerRemark r = rd->Current();
  rd->Close();
  // Export format 2 asks for 'R', 3 for 'H', and any other value for 'T'. The source format is the
  // first character of the remark's own format, or 'T' when that is empty.
  const char ziel = format == 2 ? 'R' : format == 3 ? 'H' : 'T';
  const char quelle = r.format.empty() ? 'T' : r.format.front();
  std::string text = TextKonvertieren(r.text, quelle, ziel);
  // Only one trailing newline is dropped, so the last line is not empty. For example, "a\n\nb\n"
  // becomes the lines "a", "", "b".
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty()) return;
  FSaxWriter.StartElement("promotext");
  size_t start = 0;
  for (;;) {
    const size_t at = text.find('\n', start);
    // When no newline is left, at is npos, and substr then takes the rest of the text.
    Wert(FSaxWriter, "line", text.substr(start, at == std::string::npos ? at : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  FSaxWriter.EndElement();
}

void TWebShop::SchreibeAdresseKontaktDaten(const host::Address& a) {
  // Writes the same fields, in the same order, that AdressFelder gives for the producer
  // comparison.
  for (auto& [element, wert] : AdressFelder(a)) Wert(FSaxWriter, element, wert);
}

// The logos of a producer ("HERST") or brand ("MARKE"): each written into the logo folder as its
// id and the suite's picture extension, every run. Nothing after the logo folder failed the
// run's checks.
void TWebShop::Logos_Exportieren(std::string_view besitzer, int64_t id) {
  // Writes nothing, not even an empty logos element, when the folder is not ready, has no path, or
  // the logo reader is closed.
  if (!FLogoOrdnerBereit || FTmpLogoDir.empty()) return;
  host::Reader<host::Logo>& rd = *FLeser->Logos;
  if (!rd.IsOpen()) return;
  std::vector<host::Logo> logos;
  // The range matches exactly this owner, id and kind "LOGO". The rows are copied out and the
  // range cleared before any writing, so the shared reader is left unrestricted for the next call.
  rd.SetRange({std::string(besitzer), id, std::string("LOGO")},
              {std::string(besitzer), id, std::string("LOGO")});
  for (bool ok = rd.First(); ok; ok = rd.Next()) logos.push_back(rd.Current());
  rd.ClearRange();
  if (logos.empty()) return;
  // In directory mode the file element gives the folder and the full target path. Otherwise it
  // gives only the bare name, and the picture is registered through Bild_Vormerken.
  const bool verzeichnis = FExpMedium == kMediumVerzeichnis;
  const std::string endung = host::Current().Context().Data().picture_extension;
  FSaxWriter.StartElement("logos");
  for (const host::Logo& l : logos) {
    Progress();
    // For example, logo id 42 with the extension ".jpg" becomes "42.jpg" in the logo folder.
    const std::string name = platform::FormatInt(l.id) + endung;
    const std::filesystem::path ziel = FTmpLogoDir / name;
    try {
      // A logo with stored data is copied from LogoData; otherwise it is copied from its image
      // file path.
      if (l.has_data) {
        BildKopieren({}, host::Current().Data().LogoData(l.id), ziel);
      } else {
        BildKopieren(l.image_file, {}, ziel);
      }
    } catch (const std::exception& e) {
      const std::string text =
          "Logo " + platform::FormatInt(l.id) + " nicht geschrieben: " + e.what();
      Log().ErrorLine(text);
      host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.Logos_Exportieren", "", text);
      // A logo whose copy failed is logged and gets no logo element; the loop moves on to the next
      // logo.
      continue;
    }
    if (!verzeichnis) Bild_Vormerken({0, ziel, name});
    FSaxWriter.StartElement("logo");
    Wert(FSaxWriter, "ID", platform::FormatInt(l.id));
    if (!l.description.empty()) Wert(FSaxWriter, "description", l.description);
    FSaxWriter.StartElement("file");
    if (verzeichnis) Wert(FSaxWriter, "path", FTmpLogoDir.string());
    Wert(FSaxWriter, "name", verzeichnis ? ziel.string() : name);
    FSaxWriter.EndElement();
    FSaxWriter.EndElement();
  }
  FSaxWriter.EndElement();
}

}  // namespace vela::generators
