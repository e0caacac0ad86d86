// The sections of the tagged terminal file, in the order the run writes them.
#include <algorithm>
#include <cmath>

#include "framework/Guarded.h"
#include "generators/terminals/MotoMDE.h"
#include "host/ConfigStore.h"
#include "host/Error.h"
#include "host/Host.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::Trim;

namespace {

// The local date offset by a number of days, as "YYYY-MM-DD".
std::string DatumPlusTage(int tage) {
  // Now plus the given number of days; a negative count goes back.
  return platform::FormatLocalDate(platform::Now(), tage, "yyyy-mm-dd");
}

std::string OhneStriche(std::string datum) {
  // Removes every dash, so "YYYY-MM-DD" becomes "YYYYMMDD".
  datum.erase(std::remove(datum.begin(), datum.end(), '-'), datum.end());
  return datum;
}

const char* JN(bool v) {
  // Writes "J" for true and "N" for false, the flag form of the parameter section.
  return v ? "J" : "N";
}

}  // namespace

// ---- bar-code look-ups ----

namespace {
std::unique_ptr<host::Reader<host::Barcode>> OffenerBarcodeLeser(
    const std::vector<std::string>& kinds) {
  // The reader is opened before it is handed back, because TArtBarCodeMani builds zeilen_ over the
  // open reader.
  auto r = host::Current().Data().BarcodesOfKinds(kinds);
  r->Open();
  return r;
}
}  // namespace

TArtBarCodeMani::TArtBarCodeMani(std::vector<std::string> kinds)
    : kinds_(std::move(kinds)), reader_(OffenerBarcodeLeser(kinds_)), zeilen_(*reader_) {}

const std::vector<host::Barcode>& TArtBarCodeMani::Codes(int64_t article_id) {
  // The buffer is reused, so the returned reference holds only until the next call.
  codes_.clear();
  zeilen_.Zeilen(article_id, [&](const host::Barcode& b) { codes_.push_back(b); });
  return codes_;
}

// ---- section writing ----

// The file is open from ErzeugeEmptyFile to the rename; a section only checks that it still is.
void TMotoMDE::AppendWhenNotActive() {
  if (!FSchreiber.IsOpen()) {
    // A section that finds the writer closed fails here before writing anything.
    throw host::FileError("the temporary file for " + FExportfilename +
                          " is not open: nothing is written");
  }
}

void TMotoMDE::CloseAndCutWhenActive() {
  // IsOpen guards the call, so it can run both at the end of a section body and again in
  // Abschnitt's cleanup.
  if (FSchreiber.IsOpen()) FSchreiber.Schliessen();
}

void TMotoMDE::AbschnittBeginnen(std::string_view display_name) {
  // The count of replaced characters restarts for each section; AbschnittBeenden reports it.
  FErsetzt = 0;
  AppendWhenNotActive();
  SetFileName(std::string(display_name));
}

void TMotoMDE::AbschnittBeenden(std::string_view operation) {
  CloseAndCutWhenActive();
  // Replaced characters are reported once per section as an info entry naming the export file.
  if (FErsetzt > 0) {
    host::Current().Errors().Add(host::LogLevel::Info, operation, "",
                                 terminal::ErsetzteZeichenText(FErsetzt, FExportfilename));
  }
}

bool TMotoMDE::Schreibe(const TMotoZeile& zeile, bool zaehlen) {
  // A false result tells the section loop to stop, on an abort or when Progress declines.
  if (Abort()) return false;
  // Callers that count progress themselves, once per record read, pass false so a record is not
  // counted twice.
  if (zaehlen && !Progress()) return false;
  FSchreiber.Zeile(zeile);
  // Replaced characters are summed up to the section's end.
  FErsetzt += zeile.Ersetzt();
  return true;
}

// A section body runs guarded under the section's name; what it wrote before a failure stays in
// the file.
template <class F>
void TMotoMDE::Abschnitt(std::string_view operation, F&& body) {
  Guarded(operation, std::forward<F>(body));
  // The close runs in its own Guarded call after the body's, under the same name.
  Guarded(operation, [&] { CloseAndCutWhenActive(); });
}

void TMotoMDE::ErzeugeEmptyFile() {
  Guarded("TMotoMDE.ErzeugeEmptyFile", [&] {
    try {
      FSchreiber.Anlegen(Pfad(FExportfilename));
    } catch (...) {
      // If creation fails, the log names the export file the temporary file was for, and the error
      // is rethrown into Guarded.
      LogZeile("  Erzeuge Temp-Datei für " + FExportfilename);
      throw;
    }
    // On success the log names the temporary file itself.
    LogZeile("  Erzeuge Temp-Datei " + FSchreiber.TempPfad().filename().string());
  });
}

void TMotoMDE::ErzeugeVersion() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeVersion";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Version");
    Schreibe(TMotoZeile("#VERS#").Rest("0200"));
    AbschnittBeenden(op);
  });
}

void TMotoMDE::DoWriteParam(std::string_view name, std::string_view value) {
  if (Abort()) return;
  // The name fills a field of 8 and the value a field of 40; every name used here is eight
  // characters, padded with underscores where needed.
  Schreibe(TMotoZeile("#PARA#").Text(name, 8).Text(value, 40));
}

void TMotoMDE::ErzeugeParam() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeParam";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Parameter");
    host::SystemParams& p = host::Current().Params();
    DoWriteParam("INV_VIS_", "J");
    DoWriteParam("INVDVIS_", "N");
    DoWriteParam("PREIVIS_", JN(p.GetBool("MDEPREIA")));
    DoWriteParam("FA_VIS__", JN(p.GetBool("MDEFILA")));
    // FACLASSI is the negation of MDESENDL, unlike the other flags, which are written as read.
    DoWriteParam("FACLASSI", JN(!p.GetBool("MDESENDL")));
    DoWriteParam("ARTGRVIS", "N");
    DoWriteParam("ARTINVIS", "N");
    DoWriteParam("BESTPRVI", JN(p.GetBool("MDEBEPRV")));
    // The stocktaking date is the run's FHeute in the form without dashes.
    DoWriteParam("STMDATUM", OhneStriche(FHeute));
    AbschnittBeenden(op);
  });
}

void TMotoMDE::ErzeugeFil() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeFil";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Filialen");
    // The range is cleared so that every branch is written.
    FFiliaTab->ClearRange();
    for (bool ok = FFiliaTab->First(); ok; ok = FFiliaTab->Next()) {
      const host::Branch& b = FFiliaTab->Current();
      // Trim removes the separating space when postcode or city is empty; an empty postcode with
      // city "X" gives "X".
      const std::string ort = b.address.postcode + " " + b.address.city;
      if (!Schreibe(
              TMotoZeile("#FIL_#").Zahl(b.branch_no, 4).Text(b.name, 40).Text(Trim(ort), 40))) {
        break;
      }
    }
    AbschnittBeenden(op);
  });
}

void TMotoMDE::ErzeugeMit() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeMit";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Mitarbeiter");
    FMandanten->ClearRange();
    bool weiter = true;
    // weiter ends both loops once a write fails, so an abort inside a client's staff also stops
    // the clients.
    for (bool ok = FMandanten->First(); ok && weiter; ok = FMandanten->Next()) {
      const int64_t mandant = FMandanten->Current().client_no;
      // The staff records are limited to the current client's number.
      FGPData->SetRange({mandant}, {mandant});
      for (bool m = FGPData->First(); m && weiter; m = FGPData->Next()) {
        const host::Staff& s = FGPData->Current();
        weiter = Schreibe(TMotoZeile("#MITA#")
                              .Zahl(s.staff_no, 6)
                              .Text(s.surname, 40)
                              .Text(s.first_name, 40)
                              .Text("", 20)
                              .Text("", 60));
      }
    }
    AbschnittBeenden(op);
  });
}

void TMotoMDE::ErzeugeAA() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeAA";
  Abschnitt(op, [&] {
    // These collections are rebuilt for each run. The price, supplier, size-run, label and picture
    // sections read them, so this section must run before those.
    FArtKernDaten.Clear();
    FLieferanten.Clear();
    FGroessengaenge.Clear();
    FLieferantenNamen.Clear();
    FGGGemerkt.clear();

    // Each business partner (by short number) and size run once, in order of first use.
    auto MerkeLieferant = [&](int64_t partner_no) -> int64_t {
      // The short number is 0 for a missing or unknown partner, and 0 is never recorded as a
      // supplier.
      const int64_t kurz = GepNr_Nach_KuLi_Nummer_Wandeln(partner_no);
      if (kurz > 0 && !FLieferantenNamen.ContainsKey(kurz)) {
        Partner p;
        // The conversion just filled FPartner for this partner number, so the name comes from that
        // cache.
        FPartner.TryGetValue(partner_no, p);
        FLieferantenNamen.Add(kurz, p.name);
        FLieferanten.Add(kurz);
      }
      return kurz;
    };
    auto MerkeGG = [&](const std::string& id) -> int32_t {
      const int32_t index = GroessenlaufIndex(id);
      // The flags grow to index+1; a first index 5 with two flags makes six, all false except the
      // one set next.
      if (FGGGemerkt.size() <= static_cast<size_t>(index)) {
        FGGGemerkt.resize(static_cast<size_t>(index) + 1, false);
      }
      if (!FGGGemerkt[static_cast<size_t>(index)]) {
        FGGGemerkt[static_cast<size_t>(index)] = true;
        FGroessengaenge.Add(id);
      }
      return index;
    };

    AbschnittBeginnen("Artikelstamm");
    terminal::TArtikelAuswahl& auswahl = Auswahl();
    for (auswahl.Beginnen(); auswahl.Weiter();) {
      // Every article read counts, so that a cancel is seen while articles are left out.
      if (!Progress()) break;
      // Articles not selected are counted but not written.
      if (!auswahl.Gewaehlt()) continue;
      const host::ArticleCore& a = auswahl.Artikel();

      const int64_t lieferant = MerkeLieferant(a.supplier_partner_no);
      const int64_t zweiter = MerkeLieferant(a.wholesaler_partner_no);
      const int32_t gg = MerkeGG(a.size_run_id);
      // The article id, size-run index and article number are all that later sections need of the
      // article.
      FArtKernDaten.Add(TMotoArtKernDaten{a.id, gg, a.article_number});

      TMotoZeile z("#ARTI#");
      z.Text(a.article_number, 35)
          .Text(a.short_text, 8)
          .Zahl(lieferant, 4)
          .Text(a.supplier_article_no, 20)
          .Zahl(zweiter, 4)
          .Text(a.order_no, 20)
          .Text(a.description, 35);
      // One field is written per feature, so the line length depends on the article's feature
      // count.
      for (const std::string& f : a.features) z.Text(f, 20);
      z.Text(LeseWG(a.goods_group_no), 20).Text(a.size_run_id, 3);
      // Progress was already counted for this article when it was read.
      if (!Schreibe(z, false)) break;
    }
    AbschnittBeenden(op);
  });
}

void TMotoMDE::ErzeugeAFMT() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeAFMT";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Artikelformatten");
    FAFMTFile->ClearRange();
    for (bool ok = FAFMTFile->First(); ok; ok = FAFMTFile->Next()) {
      const host::ArticleFormat& f = FAFMTFile->Current();
      if (!Schreibe(TMotoZeile("#AFMT#").Text(f.key, 8).Text(f.text, 35))) break;
    }
    AbschnittBeenden(op);
  });
}

void TMotoMDE::ErzeugePreise() {
  constexpr std::string_view op = "TMotoMDE.ErzeugePreise";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Preise");
    // "K" marks calculated prices and "S" retail prices, matching the price kind read below.
    const char* art = FKVKExport ? "K" : "S";
    terminal::TPreisAuswahl preise(FKVKExport ? "calc" : "retail", 0, FHeute);
    bool weiter = true;
    for (int i = 0; weiter && i < FArtKernDaten.Count(); ++i) {
      const TMotoArtKernDaten& k = FArtKernDaten[i];
      const std::vector<terminal::Preis> bereiche =
          terminal::TPreisAuswahl::Bereiche(preise.Lesen(k.ArtikelKey));
      // Articles without prices write no lines.
      if (bereiche.empty()) continue;
      // The ranges follow one another: each begins behind the one before, the first at the
      // first size of the article's size run.
      const host::SizeRun* run = Groessenlauf(k.GGIndex);
      // Without a known size run, the first range starts at its own first position.
      int von = run ? run->FirstPosition() : bereiche.front().first;
      for (const terminal::Preis& p : bereiche) {
        // Amounts are split into whole units and cents; 1999 cents are written as 19 and 99.
        const int64_t cent = platform::Cents(p.amount);
        weiter = Schreibe(TMotoZeile("#PREI#")
                              .Text(k.ArtNu, 35)
                              .Text("0000", 4)
                              .Text(art, 1)
                              .Zahl(von, 2)
                              .Zahl(p.last, 2)
                              .Zahl(cent / 100, 6)
                              .Zahl(cent % 100, 2));
        if (!weiter) break;
        // The next range starts behind this one; with a run's first position 1 and ranges ending
        // at 3 and 7, the lines cover 1 to 3 and 4 to 7.
        von = p.last + 1;
      }
    }
    AbschnittBeenden(op);
  });
}

void TMotoMDE::ErzeugeLief() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeLief";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Lieferanten");
    // Suppliers are written in the order of their first use in the article section.
    for (int i = 0; i < FLieferanten.Count(); ++i) {
      const int64_t kurz = FLieferanten[i];
      std::string name;
      // Every recorded number has a name from MerkeLieferant; a missing one is skipped.
      if (!FLieferantenNamen.TryGetValue(kurz, name)) continue;
      if (!Schreibe(TMotoZeile("#LIEF#").Zahl(kurz, 4).Text(name, 40).Text("", 40).Text("", 40))) {
        break;
      }
    }
    AbschnittBeenden(op);
  });
}

void TMotoMDE::ErzeugeGG() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeGG";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Größengänge");
    bool weiter = true;
    for (int i = 0; weiter && i < FGroessengaenge.Count(); ++i) {
      const host::SizeRun* run = Groessenlauf(GroessenlaufIndex(FGroessengaenge[i]));
      if (!run) continue;  // the size-run file does not know it
      // One line is written per position of the run.
      for (const host::SizePosition& p : run->positions) {
        weiter = Schreibe(TMotoZeile("#GROE#")
                              .Text(run->id, 3)
                              .Zahl(p.position, 3)
                              .Zahl(p.size_number, 3)
                              .Text(p.short_label, 3)
                              .Text(p.long_label, 7));
        if (!weiter) break;
      }
    }
    AbschnittBeenden(op);
  });
}

void TMotoMDE::ErzeugeEtikFormate() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeEtikFormate";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Etikettenformate");
    auto DoWriteEFor = [&](std::string_view name, size_t stellen) {
      return Schreibe(TMotoZeile("#EFOR#").Text(name, 40).Text(std::string(stellen, 'c'), 30));
    };
    // The UPC format is written only when the EAN line was written.
    if (DoWriteEFor("EAN", 13)) DoWriteEFor("UPC", 12);
    AbschnittBeenden(op);
  });
}

// ---- labels ----

void TORB_EtikettenInfoListe::Anlegen(const std::filesystem::path& path) {
  // A new list discards the previous file and counts and resets the failure flag before its file
  // is created.
  Clear();
  fehler_ = false;
  datei_.Zuruecksetzen();
  datei_.Anlegen(path);
}

void TORB_EtikettenInfoListe::Add(const TORB_EtikettenInfo& e) {
  // Entries can only be added between Anlegen and Lesen; the flag records the failure for the run.
  if (!datei_.IsOpen()) {
    fehler_ = true;
    throw std::logic_error("label list not started");
  }
  TMotoZeile zeile("#ETIK#");
  zeile.Text(e.Nummer, 20).Text(e.Text, 35).Zahl(e.Anzahl, 3);
  datei_.Zeile(zeile);
  // The count tells Lesen how many lines to expect back.
  ++count_;
  ersetzt_ += zeile.Ersetzt();
}

void TORB_EtikettenInfoListe::Lesen(const std::function<bool(const TMotoZeile&)>& f) {
  if (!datei_.IsOpen()) {
    // An empty list with no open file reads as nothing.
    if (count_ == 0) return;
    fehler_ = true;
    throw std::runtime_error("the label list is lost");
  }
  // Writing ends here, and the file is read back from its temporary path.
  datei_.Schliessen();
  host::Files& files = host::CurrentFiles();
  std::unique_ptr<host::ReadableFile> in;
  const std::filesystem::path& pfad = datei_.TempPfad();
  auto lesefehler = [&](int e) {
    fehler_ = true;
    return host::FileError("cannot read the label list " + pfad.string() + ": " +
                           std::system_category().message(e));
  };
  if (int e = files.OpenForReading(pfad, in)) throw lesefehler(e);
  // The file is read in chunks of 64 KiB; a line cut at a chunk's end is kept in zeile and
  // completed by the next chunk.
  std::string puffer(64 * 1024, '\0');
  std::string zeile;
  int gelesen = 0;
  bool weiter = true;
  while (weiter && gelesen < count_) {
    const int64_t n = in->Read(puffer.data(), puffer.size());
    if (n < 0) throw lesefehler(static_cast<int>(-n));
    if (n == 0) break;
    std::string_view rest(puffer.data(), static_cast<size_t>(n));
    while (weiter && gelesen < count_) {
      const size_t lf = rest.find('\n');
      if (lf == std::string_view::npos) {
        zeile.append(rest);
        break;
      }
      zeile.append(rest.substr(0, lf));
      rest.remove_prefix(lf + 1);
      // A carriage return before the line feed is dropped.
      if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
      std::string_view z(zeile);
      TMotoZeile eintrag(z.substr(0, 6));
      // The first six characters are the tag and the rest is the line's body; min keeps a line
      // shorter than six characters from going out of range.
      eintrag.Rest(z.substr(std::min<size_t>(6, z.size())));
      zeile.clear();
      ++gelesen;
      // The callback can stop the reading by returning false, and stopping counts as success.
      weiter = f(eintrag);
    }
  }
  // With 3 entries counted but 2 lines in the file, the end of the file is reached with gelesen at
  // 2, which fails here.
  if (weiter && gelesen < count_) {
    fehler_ = true;
    throw std::runtime_error("the label list " + pfad.string() + " lacks entries");
  }
}

bool TORB_EtikettenInfoListe::Clear() noexcept {
  // The result tells whether the file went; the counts reset either way.
  const bool entfernt = datei_.Verwerfen();
  count_ = 0;
  ersetzt_ = 0;
  return entfernt;
}

void TMotoMDE::ErzeugePRNR() {
  constexpr std::string_view op = "TMotoMDE.ErzeugePRNR";
  // The labels go to the label list, not to the export file, so no section is opened here.
  Guarded(op, [&] {
    FEtikettenInfoListe.Anlegen(Pfad(FEtikettenFilename));
    SetFileName("Etiketten");
    // Labels of the suite's own kinds carry price numbers; foreign kinds are the suppliers'.
    TORB_Dictionary<int64_t, bool> fremd;
    FEtikettenArten->ClearRange();
    for (bool ok = FEtikettenArten->First(); ok; ok = FEtikettenArten->Next()) {
      // Kinds missing from this map count as own kinds, because ist_fremd starts false.
      fremd.AddOrSetValue(FEtikettenArten->Current().kind, FEtikettenArten->Current().is_foreign);
    }
    TArtikelFolge<host::Label> etiketten(*FEtiketten);
    auto DoErzeugePRNR = [&](const TMotoArtKernDaten& k) {
      etiketten.Zeilen(k.ArtikelKey, [&](const host::Label& l) {
        bool ist_fremd = false;
        fremd.TryGetValue(l.label_kind, ist_fremd);
        const std::string_view nummer = Trim(l.number);
        // Foreign labels and labels with a blank number are left out.
        if (ist_fremd || nummer.empty()) return;
        FEtikettenInfoListe.Add(TORB_EtikettenInfo{std::string(nummer), l.text, l.count});
      });
    };
    // One step is counted per article, and an abort stops the loop between articles.
    for (int i = 0; i < FArtKernDaten.Count() && !Abort(); ++i) {
      DoProgress();
      DoErzeugePRNR(FArtKernDaten[i]);
    }
  });
}

void TMotoMDE::BarCodeEtiketten(TArtBarCodeMani& mani, bool gtin, std::string_view operation) {
  for (int i = 0; i < FArtKernDaten.Count() && !Abort(); ++i) {
    DoProgress();
    const TMotoArtKernDaten& k = FArtKernDaten[i];
    const host::SizeRun* run = Groessenlauf(k.GGIndex);
    if (!run) {
      // An article whose size run is unknown gets a warning naming the run's id and is skipped.
      host::Current().Errors().Add(host::LogLevel::Warning, operation, "",
                                   "GGFILE:" + FAuswahl->GroessenlaufId(k.GGIndex));
      continue;
    }
    for (const host::Barcode& b : mani.Codes(k.ArtikelKey)) {
      if (!run->At(b.size_position)) continue;  // not a size of the article's run
      const std::string_view code = Trim(b.code);
      if (code.empty()) continue;
      // With gtin, a UPC code must pass the UPC check and any other kind the EAN check; other
      // readers skip the check.
      if (gtin && !(b.kind == "UPC" ? host::UpcCheck(code) : host::EanCheck(code))) continue;
      // A bar code names the article and the size it stands for.
      FEtikettenInfoListe.Add(TORB_EtikettenInfo{std::string(code), k.ArtNu, b.size_position});
    }
  }
}

void TMotoMDE::ArtBarCodeManiGTIN_AufbauenWennNichtDa() {
  // Each reader is built once and kept by the generator for later calls.
  if (!FArtBarCodeManiGTIN) {
    FArtBarCodeManiGTIN = std::make_unique<TArtBarCodeMani>(std::vector<std::string>{"EAN", "UPC"});
  }
}

void TMotoMDE::ArtBarCodeManiQAZ_AufbauenWennNichtDa() {
  if (!FArtBarCodeManiQAZ) {
    FArtBarCodeManiQAZ = std::make_unique<TArtBarCodeMani>(std::vector<std::string>{"QAZ"});
  }
}

void TMotoMDE::ArtBarCodeManiFRET_AufbauenWennNichtDa() {
  if (!FArtBarCodeManiFRET) {
    FArtBarCodeManiFRET = std::make_unique<TArtBarCodeMani>(std::vector<std::string>{"FRET"});
  }
}

void TMotoMDE::ErzeugeEtiketten() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeEtiketten";
  Guarded(op, [&] {
    if (!FEANExport) return;
    ArtBarCodeManiGTIN_AufbauenWennNichtDa();
    ArtBarCodeManiQAZ_AufbauenWennNichtDa();
    // GTIN codes come first, then QAZ codes, both only when EAN export is on.
    BarCodeEtiketten(*FArtBarCodeManiGTIN, true, op);
    BarCodeEtiketten(*FArtBarCodeManiQAZ, false, op);
  });
}

void TMotoMDE::ErzeugeFret() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeFret";
  Guarded(op, [&] {
    if (!FFRETExport) return;
    ArtBarCodeManiFRET_AufbauenWennNichtDa();
    BarCodeEtiketten(*FArtBarCodeManiFRET, false, op);
  });
}

void TMotoMDE::EtikettenSchreiben() {
  constexpr std::string_view op = "TMotoMDE.EtikettenSchreiben";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Etiketten");
    // Characters replaced while the list was filled count toward this section's report.
    FErsetzt += FEtikettenInfoListe.Ersetzt();
    try {
      // Each line is written with progress counting, and a stop from Schreibe ends the reading.
      FEtikettenInfoListe.Lesen([&](const TMotoZeile& zeile) { return Schreibe(zeile); });
    } catch (...) {
      // On failure the list's file is discarded before the error goes on to Guarded.
      FEtikettenInfoListe.Clear();
      throw;
    }
    // Written: its file goes, its failure flag stays for the run.
    if (!FEtikettenInfoListe.Clear()) {
      host::Current().Errors().Add(
          host::LogLevel::Error, op, "",
          "Temporäre Datei konnte nicht geschlossen oder gelöscht werden: " +
              FEtikettenInfoListe.Pfad().string());
    }
    AbschnittBeenden(op);
  });
}

// ---- collective articles, shipments ----

void TMotoMDE::ErzeugePS56() {
  constexpr std::string_view op = "TMotoMDE.ErzeugePS56";
  Abschnitt(op, [&] {
    AbschnittBeginnen("Sammelartikel");
    FPS56File->ClearRange();
    for (bool ok = FPS56File->First(); ok; ok = FPS56File->Next()) {
      if (!Progress()) break;
      const host::GoodsGroupPrice& e = FPS56File->Current();
      // An entry is left out when its article fails the stock or goods-group test, and failure of
      // either test also counts as failing.
      if (!BestandTest(e.article_id) || !WGNTest(e.article_id)) continue;
      if (!Schreibe(TMotoZeile("#PS56#")
                        .Text(e.goods_group_no, 6)
                        .Zahl(platform::Cents(e.retail_price), 7)
                        .Text(e.text, 35),
                    false)) {
        break;
      }
    }
    AbschnittBeenden(op);
  });
}

void TMotoMDE::ErzeugeOffeneSendungen() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeOffeneSendungen";
  Abschnitt(op, [&] {
    // Without MDESENDL the section writes nothing, and Abschnitt's cleanup still runs.
    if (!host::Current().Params().GetBool("MDESENDL")) return;
    AbschnittBeginnen("Sendungsnummern");
    AlocArtsimple();
    // Shipments from 60 days back to 30 days ahead, by the date text of the range.
    FSendungen->SetRange({DatumPlusTage(-60)}, {DatumPlusTage(30)});
    bool weiter = true;
    for (bool ok = FSendungen->First(); ok && weiter; ok = FSendungen->Next()) {
      const std::string nummer = FSendungen->Current().shipment_no;
      if (Trim(nummer).empty()) continue;
      FSendungsZeilen->SetRange({nummer}, {nummer});
      for (bool z = FSendungsZeilen->First(); z && weiter; z = FSendungsZeilen->Next()) {
        const host::ShipmentLine& l = FSendungsZeilen->Current();
        // Lines in state 3 are left out.
        if (l.state == 3) continue;
        std::string artnr;
        int groesse = 0;
        // A line whose article is not in the selection is written with a blank article number and
        // size 0.
        if (const host::ArticleCore* gefunden = Auswahl().Finde(l.article_id)) {
          const host::ArticleCore& a = *gefunden;
          artnr = a.article_number;
          const host::SizeRun* run = Groessenlauf(GroessenlaufIndex(a.size_run_id));
          const host::SizePosition* p = run ? run->At(l.size_position) : nullptr;
          // The size number comes from the run's position; an unknown position keeps 0.
          if (p) groesse = p->size_number;
        }
        weiter = Schreibe(TMotoZeile("#SEND#")
                              .Text(nummer, 17)
                              .Zahl(l.line_a, 4)
                              .Zahl(l.line_b, 4)
                              .Text(artnr, 35)
                              .Zahl(groesse, 3)
                              .Zahl(l.count, 6));
      }
    }
    AbschnittBeenden(op);
  });
}

// ---- pictures ----

void TMotoMDE::BilderCreateResources() {
  Guarded("TMotoMDE.BilderCreateResources", [&] {
    // The picture reader is created once and kept across runs; BilderDestroyResources releases it.
    if (!FBilder) FBilder = host::Current().Data().ArticlePictures();
  });
}

void TMotoMDE::BilderInitResources() {
  Guarded("TMotoMDE.BilderInitResources", [&] {
    if (FBilder && !FBilder->IsOpen()) FBilder->Open();
  });
}

void TMotoMDE::BilderDoneResources() {
  Guarded("TMotoMDE.BilderDoneResources", [&] {
    if (FBilder && FBilder->IsOpen()) FBilder->Close();
  });
}

void TMotoMDE::BilderDestroyResources() {
  Guarded("TMotoMDE.BilderDestroyResources", [&] { FBilder.reset(); });
}

bool TMotoMDE::LoadBild(int64_t article_id, host::TLeadGraphic& bild) {
  return Guarded(
      "TMotoMDE.ErzeugeBilder.LoadBild",
      [&] {
        // Only the first picture of the article is used.
        FBilder->SetRange({article_id}, {article_id});
        if (!FBilder->First()) return false;
        const host::ArticlePicture p = FBilder->Current();
        // A file path takes precedence over stored picture data; with neither, the article has no
        // picture.
        if (!p.image_file.empty()) {
          bild.LoadFromFile(p.image_file);
        } else if (p.has_data) {
          bild.LoadFromBuffer(host::Current().Data().PictureData(p.id));
        } else {
          return false;
        }
        return bild.Loaded();
      },
      false);
}

bool TMotoMDE::BildVerkleinern(host::TLeadGraphic& bild) {
  return Guarded(
      "TMotoMDE.ErzeugeBilder.BildVerkleinern",
      [&] {
        const double w = bild.Width(), h = bild.Height();
        // Empty pictures are not resized and are left out.
        if (w <= 0 || h <= 0) return false;
        // Upright pictures to a height of 60, all others to a width of 80.
        if (h > w) {
          // A 300 by 600 picture becomes 30 by 60, and an 800 by 400 one becomes 80 by 40; max
          // keeps a very thin side at 1 instead of 0.
          bild.Resize(std::max(1, static_cast<int>(std::lround(60.0 * w / h))), 60);
        } else {
          bild.Resize(80, std::max(1, static_cast<int>(std::lround(80.0 * h / w))));
        }
        return true;
      },
      false);
}

std::string TMotoMDE::BildToStr(const host::TLeadGraphic& bild) {
  return Guarded(
      "TMotoMDE.ErzeugeBilder.BildToStr",
      [&] { return host::StreamToText(bild.SaveToBuffer(".jpg")); }, std::string());
}

void TMotoMDE::ErzeugeBilder() {
  constexpr std::string_view op = "TMotoMDE.ErzeugeBilder";
  // Without picture export the reader is neither created nor opened.
  if (!FBildExport) return;
  BilderCreateResources();
  BilderInitResources();
  Abschnitt(op, [&] {
    AbschnittBeginnen("Bilder");
    for (int i = 0; i < FArtKernDaten.Count(); ++i) {
      if (!Progress()) break;
      const TMotoArtKernDaten& k = FArtKernDaten[i];
      host::TLeadGraphic bild;
      if (!LoadBild(k.ArtikelKey, bild) || !BildVerkleinern(bild)) continue;
      const std::string text = BildToStr(bild);
      if (text.empty()) continue;
      if (!Schreibe(TMotoZeile("#PICS#").Text(k.ArtNu, 35).Rest(text), false)) break;
    }
    AbschnittBeenden(op);
  });
  // The reader is closed after the section, even when the section failed.
  BilderDoneResources();
}

// ---- tests and look-ups ----

bool TMotoMDE::BestandTest(int64_t key) {
  return Guarded(
      "TMotoMDE.BestandTest", [&] { return Auswahl().BestandTest(key); }, false);
}

bool TMotoMDE::WGNTest(int64_t key) {
  return Guarded(
      "TMotoMDE.WGNTest", [&] { return Auswahl().WGNTest(key); }, false);
}

std::string TMotoMDE::LeseWG(const std::string& goods_group_no) {
  return Guarded(
      "TMotoMDE.LeseWG",
      [&] {
        std::string text;
        // Misses are cached too, with empty text, so each goods group is looked up at most once.
        if (FWGTexte.TryGetValue(goods_group_no, text)) return text;
        // The goods-group system is read once, on the first lookup that needs it.
        if (FWGSystem.empty()) FWGSystem = host::Current().Data().DefaultGoodsGroupSystem();
        if (FWGFile->Find({FWGSystem, goods_group_no})) text = FWGFile->Current().text;
        FWGTexte.Add(goods_group_no, text);
        return text;
      },
      std::string());
}

int64_t TMotoMDE::GepNr_Nach_KuLi_Nummer_Wandeln(int64_t partner_no) {
  return Guarded(
      "TMotoMDE.GepNr_Nach_KuLi_Nummer_Wandeln",
      [&] {
        // Numbers of 0 or below convert to 0 without a lookup.
        if (partner_no <= 0) return int64_t{0};
        Partner p;
        if (FPartner.TryGetValue(partner_no, p)) return p.short_no;
        if (FGPFile->Find({partner_no})) {
          p.short_no = FGPFile->Current().short_no;
          p.name = FGPFile->Current().name;
        }
        // The partner is cached even when the file does not know it, so the lookup is not
        // repeated.
        FPartner.Add(partner_no, p);
        return p.short_no;
      },
      int64_t{0});
}

const host::SizeRun* TMotoMDE::Groessenlauf(int32_t index) const {
  // Without a selection there is no size run, and callers treat that as an unknown run.
  return FAuswahl ? FAuswahl->Groessenlauf(index) : nullptr;
}

int32_t TMotoMDE::GroessenlaufIndex(const std::string& id) {
  // Recording size runs needs the selection, so calling this without one is a logic error.
  if (!FAuswahl) throw std::logic_error("no article selection");
  return FAuswahl->GroessenlaufIndex(id);
}

}  // namespace vela::generators
