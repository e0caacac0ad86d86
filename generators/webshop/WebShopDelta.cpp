// TWebShop: the difference export. Every item goes through the article buffer; its text is hashed
// and compared with the booking of the article, and only an item that differs (or every item of
// a full export) is moved into the document. The run's bookings are staged and applied only once
// the document is saved; "newitems" and "deleteditems" tell the shop what came and went; the
// guard against mass deletion stops a run that would delete too much.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Host.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"

namespace vela::generators {

using framework::Guarded;

namespace {

constexpr int kArtNormal = 0;
constexpr int kArtKatalog = 1;
// The guard trips only from this many articles on: small catalogues and test suites stay free
// of false stops.
constexpr int64_t kLoeschschutzMindestens = 100;

char Objekttyp(int art) {
  return art == kArtKatalog ? 'K' : 'A';
}

}  // namespace

void TWebShop::DigestMessung_Starten() {
  FDigestMessung.reset();
  const char* datei = std::getenv("VELA_WEBSHOP_BENCH_TEXTS");
  if (!datei || !*datei) return;
  auto m = std::make_unique<TDigestMessung>();
  m->datei = std::fopen(datei, "wbe");
  if (m->datei) FDigestMessung = std::move(m);
}

std::string TWebShop::Meine_MD5_Hashfunktion(std::string_view text) {
  if (!FMd5) FMd5.emplace(platform::Digest::Algorithm::kMd5);
  FMd5->Reset();
  FMd5->Update(text);
  return platform::Digest::Hex(FMd5->Final());
}

bool TWebShop::Daten_Umschaufeln(const TVRList& puffer, platform::XmlWriter& writer) {
  return Guarded(
      "TWebShop.Daten_Umschaufeln",
      [&] {
        // A record of an unknown kind keeps the whole buffer out of the document, so that it is
        // never left half written.
        for (size_t i = 0; i < puffer.Count(); ++i) {
          const char art = puffer[i].Art;
          if (art != 'S' && art != 'E' && art != 'W') {
            host::Current().Msgs().Show("STANDARD", 991, "Unbekannter Satztyp.",
                                        "TWebShop.Daten_Umschaufeln");
            return false;
          }
        }
        for (size_t i = 0; i < puffer.Count(); ++i) {
          const TVRSatz& s = puffer[i];
          if (s.Art == 'S') {
            writer.StartElement(s.Name);
          } else if (s.Art == 'E') {
            writer.EndElement();
          } else {
            writer.WriteElement(s.Name, s.Wert);
          }
        }
        return true;
      },
      false);
}

host::ShopExportScope TWebShop::Buchungsbereich() {
  host::ShopExportScope scope;
  scope.generator_kind = VODOveerator() & 127;
  const host::KindInfo info = ClassType().KindInfo();
  scope.generator_name = info.generator_name.empty() ? info.display_caption : info.generator_name;
  scope.config_name = FNameKonfiguration;
  return scope;
}

void TWebShop::Get_Exportierte_Artikel() {
  FExportierteArtikel.Clear();
  const host::ShopExportScope scope = Buchungsbereich();
  host::Reader<host::ShopExportRecord>& rd = *FLeser->SHEX;
  const host::Key bereich{int64_t{scope.generator_kind}, scope.generator_name, scope.config_name,
                          std::string("A")};
  rd.SetRange(bereich, bereich);
  for (bool ok = rd.First(); ok; ok = rd.Next()) {
    const host::ShopExportRecord& r = rd.Current();
    FExportierteArtikel.Add(r.object_id, r.hash, r.object_number);
  }
  rd.ClearRange();
}

bool TWebShop::Artikel_Aus_SHEXFile(int art, int64_t schluessel, std::string& hash) {
  hash.clear();
  if (art == kArtNormal) {
    const TGebuchterArtikel* a = FExportierteArtikel.Find(schluessel);
    if (!a) return false;
    hash.assign(a->Hash.data(), a->Hash.size());
    return true;
  }
  if (art == kArtKatalog) {
    const host::ShopExportScope scope = Buchungsbereich();
    host::Reader<host::ShopExportRecord>& rd = *FLeser->SHEX;
    rd.ClearRange();
    if (!rd.Find({int64_t{scope.generator_kind}, scope.generator_name, scope.config_name,
                  std::string("K"), schluessel})) {
      return false;
    }
    hash = rd.Current().hash;
    return true;
  }
  host::Current().Msgs().Show("STANDARD", 991, "Unbekannter Artikeltyp!",
                              "TWebShop.Artikel_Aus_SHEXFile");
  return false;
}

bool TWebShop::Artikel_Differenz_Vorhanden(std::string_view text, int art, int64_t schluessel,
                                           std::string& hash) {
  hash = Meine_MD5_Hashfunktion(text);
  std::string gebucht;
  return !Artikel_Aus_SHEXFile(art, schluessel, gebucht) || gebucht != hash;
}

void TWebShop::Artikel_Nach_SHEXFile(std::string_view hash, int art, int64_t schluessel,
                                     std::string_view nummer) {
  std::string gebucht;
  const bool vorhanden = Artikel_Aus_SHEXFile(art, schluessel, gebucht);
  // A full export does not overwrite a changed hash: the next difference export sends it.
  if (FWebExportArt == kArtVollexport && vorhanden && gebucht != hash) return;
  FSHEXFile.Book(Objekttyp(art), schluessel, nummer, hash);
}

void TWebShop::DiffAbgleich_VollstExport_SHEXFile_Buchen(int art, const TArtikelDaten& d) {
  if (Abort()) return;
  const int64_t schluessel = d.Stamm.id;
  const std::string& nummer = d.Stamm.article_number;
  const auto anfang =
      FDigestMessung ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  VRList_in_String_Konvertieren(FVRList_Artikel, FText);
  const bool differenz = Artikel_Differenz_Vorhanden(FText, art, schluessel, FHash);
  if (FDigestMessung) {
    FDigestMessung->zeit += std::chrono::steady_clock::now() - anfang;
    FDigestMessung->texte++;
    FDigestMessung->bytes += static_cast<int64_t>(FText.size());
    std::fwrite(FText.data(), 1, FText.size(), FDigestMessung->datei);
  }
  if (FVorschau) {
    std::string gebucht;
    TWebShopVorschau::Klasse& k =
        !Artikel_Aus_SHEXFile(art, schluessel, gebucht)
            ? FVorschau->Neu
            : (differenz ? FVorschau->Geaendert : FVorschau->Unveraendert);
    ++k.Anzahl;
    if (FVorschau->Alle || k.Nummern.size() < 10) k.Nummern.push_back(nummer);
    return;
  }
  if (FWebExportArt == kArtDifferenzexport) {
    if (!differenz) {
      Log().Line("Artikel " + nummer + " hat keine Differenz und wurde nicht exportiert.");
      return;
    }
    if (FWebShopfuerAmazon) FEsGibtDifferenzen = true;
  }
  if (!Artikel_Daten_Umschaufeln()) return;
  // The picture copies (directory medium) or the pictures the delivery uploads.
  if (FExportPics) SchreibeBilderLokal(d);
  if (FDifferenzenBuchungen) Artikel_Nach_SHEXFile(FHash, art, schluessel, nummer);
  if (FWebExportArt == kArtDifferenzexport) {
    Log().Line("Artikel " + nummer + " hat Differenz und wurde exportiert.");
  }
}

void TWebShop::Schreibe_Neue_Artikel() {
  FSaxWriter.StartElement("newitems");
  for (const TNeuerArtikel& a : FNeueArtikel) {
    std::string nummer = a.Nummer;
    platform::XmlSafeText(nummer);
    FSaxWriter.WriteElement("newitem", nummer);
  }
  FSaxWriter.EndElement();
}

void TWebShop::Schreibe_Geloeschte_Artikel() {
  // The booked articles this run did not write, in table order: their bookings go, and the shop
  // is told to delete them, by the number the suite gives them now, or by the booked number when
  // the suite no longer has the article.
  TFolge<host::ArticleKey, &host::ArticleKey::id> stamm(*FLeser->ArtikelSchluessel);
  FSaxWriter.StartElement("deleteditems");
  for (const TGebuchterArtikel& a : FExportierteArtikel.Artikel()) {
    if (a.Geschrieben) continue;
    FSHEXFile.Delete('A', a.Schluessel);
    std::string nummer = a.Nummer;
    stamm.Zeilen(a.Schluessel, [&](const host::ArticleKey& k) { nummer = k.article_number; });
    platform::XmlSafeText(nummer);
    FSaxWriter.WriteElement("deleteditem", nummer);
  }
  FSaxWriter.EndElement();
}

bool TWebShop::Loeschschutz_Pruefen() {
  if (FLoeschgrenze <= 0) return true;
  const int64_t gebucht = FExportierteArtikel.AnzahlGebucht();
  const int64_t uebrig = FExportierteArtikel.AnzahlUebrig();
  const host::ShopExportScope scope = Buchungsbereich();
  FLeser->Freigeben();
  // The one-time permission is used up by the run that reaches this check.
  const bool erlaubt = Guarded(
      "TWebShop.Loeschschutz_Pruefen",
      [&] { return host::Current().Data().TakeDeletionPermission(scope); }, false);
  const bool haelt =
      uebrig >= kLoeschschutzMindestens && uebrig * 100 > gebucht * int64_t{FLoeschgrenze};
  if (!haelt) return true;
  const std::string zahlen =
      platform::FormatInt(uebrig) + " von " + platform::FormatInt(gebucht) + " gebuchten Artikeln";
  if (erlaubt) {
    Log().Line("Löschschutz: " + zahlen +
               " werden gelöscht; die einmalige Freigabe ist verbraucht.");
    return true;
  }
  if (!FBatchMode && platform::TApplication::HasCurrent()) {
    const platform::TModalResult antwort =
        platform::MessageDlg(Anzeigename(),
                             "Der Export würde im Shop " + zahlen + " löschen (mehr als " +
                                 platform::FormatInt(FLoeschgrenze) + " %). Trotzdem fortfahren?",
                             platform::TMsgDlgType::mtConfirmation);
    if (antwort == platform::TModalResult::mrYes) {
      Log().Line("Löschschutz: " + zahlen + " werden gelöscht; vom Benutzer bestätigt.");
      return true;
    }
  }
  const std::string name = scope.config_name == "STANDARD" ? "\"\"" : scope.config_name;
  const std::string text =
      "Löschschutz: Der Export würde im Shop " + zahlen + " löschen (mehr als " +
      platform::FormatInt(FLoeschgrenze) +
      " %). Die Artikeldatei wird nicht erstellt, keine Buchung bleibt. Einmal erlauben: "
      "vela-suite webshop allow-deletions " +
      name + "; die Grenze setzt LOESCHGRENZE (0 schaltet den Schutz ab).";
  Log().ErrorLine(text);
  host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.Loeschschutz_Pruefen", "", text);
  return false;
}

void TWebShop::Buchungen_Uebernehmen() {
  Guarded("TWebShop.Buchungen_Uebernehmen", [&] {
    FLeser->Freigeben();
    host::Current().Data().ApplyShopExport(FSHEXFile, host::Current().Context().BookingStamp());
  });
  FSHEXFile.Clear();
}

}  // namespace vela::generators
