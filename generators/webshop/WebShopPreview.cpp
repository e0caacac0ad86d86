// TWebShop: the preview of the next difference export and the commands of "vela-suite webshop"
// (preview, allow-deletions).
#include <ostream>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopCommands.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Host.h"
#include "host/Names.h"

namespace vela::generators {

using framework::Guarded;

namespace {

// Builds the store address under which TWebShop configurations are kept: the current context text
// plus the key text and store entry from the class's kind info.
host::StoreAddress Adresse() {
  const host::KindInfo info = TWebShop::Class().KindInfo();
  return {host::Current().Context().ContextText(), info.key_text, info.store_entry};
}

}  // namespace

bool TWebShop::Vorschau(std::string_view config_name, bool alle, TWebShopVorschau& out,
                        std::string& error) {
  // Resetting out first means no counts or numbers from an earlier call survive into this preview.
  out = TWebShopVorschau{};
  out.Alle = alle;
  // A blank name stays empty, so the existence check is skipped and Init and Done receive ""; any
  // other name goes through host::ConfigName before it is checked.
  const std::string name =
      platform::Trim(config_name).empty() ? std::string() : host::ConfigName(config_name);
  try {
    if (!name.empty() && !host::Current().Configs().Exists(Adresse(), name)) {
      error = "Es gibt keine Konfiguration " + host::Quoted(name) + " des Onlineshop-Exports.";
      return false;
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  TWebShop g;
  // Unattended: nothing of the configuration is saved, no dialog is shown.
  g.SetBatchMode(true);
  g.Init(name);
  // The generator sees out only while this call runs; the pointer is cleared again before Done,
  // because out belongs to the caller.
  g.FVorschau = &out;
  // LogFile_Init is not run here, so a RunLogFile built without a path is set for the preview.
  g.FLogFile = std::make_unique<host::RunLogFile>();
  out.Konfiguration = g.FNameKonfiguration;
  const bool ok = Guarded(
      "TWebShop.Vorschau",
      [&] {
        if (!g.FLeser) throw std::runtime_error("Die Tabellen der Suite sind nicht lesbar.");
        g.Get_Exportierte_Artikel();
        // The bookings are counted before any article is processed; this count is the base of the
        // percentage test below.
        out.GebuchtAmAnfang = g.FExportierteArtikel.AnzahlGebucht();
        // What the run would do: with the article document off (or no group selected for the
        // groups' scope) it sends and deletes nothing.
        const bool artikel =
            g.FExportArtikelData &&
            !(g.FWebExportUmfang == kUmfangArtikelgruppen && g.FArtikelgruppen.empty());
        if (!artikel) return true;
        const std::vector<int64_t> liste = g.GetZuExportierendeArtikel();
        g.FLeser->NeuerDurchlauf();
        // After every selected key has been processed, each booked article still marked as not
        // written is counted as a deletion.
        for (int64_t schluessel : liste) g.Artikel_Bearbeiten(schluessel);
        TFolge<host::ArticleKey, &host::ArticleKey::id> stamm(*g.FLeser->ArtikelSchluessel);
        for (const TGebuchterArtikel& a : g.FExportierteArtikel.Artikel()) {
          if (a.Geschrieben) continue;
          std::string nummer = a.Nummer;
          // The number stored with the booking is kept unless the article key table has a row for
          // the key; then that row's current article number is used.
          stamm.Zeilen(a.Schluessel, [&](const host::ArticleKey& k) { nummer = k.article_number; });
          ++out.Geloescht.Anzahl;
          // Anzahl counts every deletion, but only the first 10 numbers are kept unless alle is
          // set, so DruckeVorschau can show the list as cut short.
          if (alle || out.Geloescht.Nummern.size() < 10) out.Geloescht.Nummern.push_back(nummer);
        }
        out.Loeschgrenze = g.FLoeschgrenze;
        const int64_t uebrig = g.FExportierteArtikel.AnzahlUebrig();
        // Example: with a limit of 20, 1000 booked and uebrig 250, 250*100 = 25000 exceeds 1000*20
        // = 20000, so the protection would hold. With uebrig below 100 it never holds.
        out.SchutzWuerdeHalten = g.FLoeschgrenze > 0 && uebrig >= 100 &&
                                 uebrig * 100 > out.GebuchtAmAnfang * int64_t{g.FLoeschgrenze};
        out.ErlaubnisVorhanden = host::Current().Data().DeletionsAllowed(g.Buchungsbereich());
        return true;
      },
      false);
  g.FVorschau = nullptr;
  g.Done(name);
  // Done has already run by this point; the cause of the failure is left to the error log, and
  // only this general message goes back to the caller.
  if (!ok) error = "Die Vorschau konnte nicht erstellt werden (siehe Fehlerprotokoll).";
  return ok;
}

void DruckeVorschau(const TWebShopVorschau& v, std::ostream& out) {
  out << "Vorschau des nächsten Differenzexports der Konfiguration "
      << host::Printable(v.Konfiguration) << " (" << v.GebuchtAmAnfang << " Artikel gebucht):\n";
  auto klasse = [&](const char* name, const TWebShopVorschau::Klasse& k) {
    out << name << ' ' << k.Anzahl;
    for (const std::string& n : k.Nummern) out << ' ' << host::Printable(n);
    // An ellipsis marks a list holding fewer numbers than its count.
    if (static_cast<int64_t>(k.Nummern.size()) < k.Anzahl) out << " …";
    out << '\n';
  };
  klasse("neu", v.Neu);
  klasse("geändert", v.Geaendert);
  klasse("unverändert", v.Unveraendert);
  klasse("gelöscht", v.Geloescht);
  out << "Löschschutz: ";
  if (v.Loeschgrenze <= 0) {
    out << "ausgeschaltet (LOESCHGRENZE=0)\n";
  } else if (!v.SchutzWuerdeHalten) {
    out << "der Lauf ginge durch (Grenze " << v.Loeschgrenze << " %)\n";
  } else if (v.ErlaubnisVorhanden) {
    out << "würde halten (mehr als " << v.Loeschgrenze
        << " %), die einmalige Freigabe lässt den nächsten Lauf durch\n";
  } else {
    out << "würde den Lauf anhalten (mehr als " << v.Loeschgrenze
        << " %); einmal erlauben: vela-suite webshop allow-deletions NAME\n";
  }
  // When the protection would hold, the permission is already named in the line above, so the
  // pending permission is reported separately only in the other case.
  if (v.ErlaubnisVorhanden && !v.SchutzWuerdeHalten) {
    out << "Eine einmalige Freigabe wartet auf den nächsten Lauf.\n";
  }
}

int RunWebShopCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  constexpr const char* kUsage =
      "usage: vela-suite webshop preview NAME [--all] | vela-suite webshop allow-deletions NAME  "
      "(NAME \"\" is the default configuration)";
  std::vector<std::string> a = args;
  bool alle = false;
  // "--all" is removed wherever it appears and sets alle, so exactly the verb and the name must
  // remain; "--all" together with allow-deletions is a usage error.
  std::erase_if(a, [&](const std::string& s) {
    if (s != "--all") return false;
    alle = true;
    return true;
  });
  if (a.size() != 2 || (a[0] != "preview" && a[0] != "allow-deletions") ||
      (alle && a[0] != "preview")) {
    err << kUsage << '\n';
    // Exit codes: 2 for wrong usage or an invalid name, 1 for a failed preview or permission, 0 on
    // success.
    return 2;
  }
  const std::string& name = a[1];
  if (!platform::Trim(name).empty() && !host::IsValidConfigName(host::ConfigName(name))) {
    err << "vela-suite webshop: ungültiger Konfigurationsname " << host::Quoted(name) << '\n';
    return 2;
  }
  if (a[0] == "preview") {
    TWebShopVorschau v;
    std::string fehler;
    if (!TWebShop::Vorschau(name, alle, v, fehler)) {
      err << "vela-suite webshop preview: " << fehler << '\n';
      return 1;
    }
    DruckeVorschau(v, out);
    return 0;
  }
  try {
    const std::string konfiguration =
        platform::Trim(name).empty() ? std::string("STANDARD") : host::ConfigName(name);
    const host::KindInfo info = TWebShop::Class().KindInfo();
    // The scope uses the low seven bits of VODOveerator(), the generator name (or the display
    // caption when that name is empty) and the configuration.
    host::ShopExportScope scope{
        TWebShop::Class().VODOveerator() & 127,
        info.generator_name.empty() ? info.display_caption : info.generator_name, konfiguration};
    host::Current().Data().AllowDeletions(scope);
    out << "Der nächste Lauf der Konfiguration " << host::Printable(konfiguration)
        << " darf einmal mehr Artikel im Shop löschen, als der Löschschutz zulässt.\n";
    return 0;
  } catch (const std::exception& e) {
    err << "vela-suite webshop allow-deletions: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace vela::generators
