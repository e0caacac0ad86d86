// TFreqMess: the footfall export. Per selected branch, day and hour of a daily window it writes
// the number of receipts, the sales value and the quantity sold as one line of a CSV file (no
// header, "," separated, CR LF, Windows-1252):
//
//   4012345000009,2026-03-02,09,3,129.90,4,0
//   007,2026-03-02,10,0,0.00,0,0            branch without GLN: its number, three digits
//
// Every hour of the window of every day and branch has its line, also without sales; an hour
// that only sales outside the pre-made slots fill (a window from 09:30) follows them. The sums
// come from the suite's grouped read of the sales journal (booking flag blank, "F" or "K", no
// cancelled receipt, the window's lines), so the journal never passes through the program.
//
// The file goes to a chosen path (replaced in one rename when complete) or, under a temporary
// name in the suite's "statemp" folder, to an FTP/SFTP connection of the suite.
//
//   TFreqMess g;
//   g.Init("");
//   g.Verarbeiten_Start();  // removes the old export
//   g.Verarbeiten();        // counts, writes, uploads
//   g.Verarbeiten_Ende();
//   g.Done("");
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/VODOveerator.h"
#include "host/Tables.h"
#include "host/Transfer.h"

namespace vela::generators {

// The period of a run.
enum TFreqMessZeitraumArt : int {
  fmzaVonBisDatum = 0,  // from DATUMVON to ZDATUMBIS
  fmzaAnzahlTage = 1,   // the ANZTAGE days up to yesterday
  fmzaLetzteWoche = 2,  // Monday to Sunday of the week before
};

enum TFreqMessMedium : int { wemDisc = 0, wemFTP = 1 };

class TFreqMess : public framework::TVODOveerator {
 public:
  using Datum = std::chrono::year_month_day;

  static const framework::TVODOveeratorClass& Class();
  explicit TFreqMess(const framework::TVODOveeratorClass& cls = Class());
  ~TFreqMess() override;

  // The settings keys in the order they are written, with their rules and defaults.
  static const framework::SettingsBinding<TFreqMess>& Einstellungen();

  // Settings.
  const std::string& ExportDateiname() const { return FExportDateiname; }
  void SetExportDateiname(std::string v) { FExportDateiname = std::move(v); }
  TFreqMessMedium ExpMedium() const { return FExpMedium; }
  void SetExpMedium(TFreqMessMedium v) { FExpMedium = v; }
  const std::string& FTPFilename() const { return FFTPFilename; }
  void SetFTPFilename(std::string v) { FFTPFilename = std::move(v); }
  const std::string& FTPFileCnct() const { return FFTPFileCnct; }
  void SetFTPFileCnct(std::string v) { FFTPFileCnct = std::move(v); }
  const std::vector<std::string>& Filialen() const { return FFilialen; }
  void SetFilialen(std::vector<std::string> v) { FFilialen = std::move(v); }
  // Times of day in seconds since midnight.
  int UhrzeitVon() const { return FUhrzeitVon; }
  void SetUhrzeitVon(int v) { FUhrzeitVon = v; }
  int UhrzeitBis() const { return FUhrzeitBis; }
  void SetUhrzeitBis(int v) { FUhrzeitBis = v; }
  TFreqMessZeitraumArt ZeitraumArt() const { return FZeitraumArt; }
  void SetZeitraumArt(TFreqMessZeitraumArt v) { FZeitraumArt = v; }
  const Datum& DatumVon() const { return FDatumVon; }
  void SetDatumVon(Datum v) { FDatumVon = v; }
  const Datum& DatumBis() const { return FDatumBis; }
  void SetDatumBis(Datum v) { FDatumBis = v; }
  int AnzahlTage() const { return FAnzahlTage; }
  void SetAnzahlTage(int v) { FAnzahlTage = v; }

  // A time of day "hh:mm" or "hh:mm:ss" as seconds since midnight; nullopt when it is none.
  static std::optional<int> UhrzeitLesen(std::string_view text);
  // Seconds since midnight as "hh:mm".
  static std::string UhrzeitSchreiben(int sekunden);

  // The first and last day of the run's period, by the program's clock (platform::Now()).
  struct Zeitraum {
    Datum von, bis;
  };
  Zeitraum Zeitraum_Bestimmen() const;

  // The branch as the file names it: its GLN from the branch table, else its number "%.3d".
  // Raises when the GLN holds a field separator or a line break.
  std::string GLN_4_FilNr(int filiale);
  // "freqmess." + the suite's session text.
  std::string GetTmpFilename() const;
  // The file the run writes: the export file, or the temporary file in "statemp" to upload.
  void SetExportFileAndDir();
  const std::filesystem::path& TmpFilename() const { return FTmpFilename; }

  void Verarbeiten_Start() override;
  void Verarbeiten() override;

  // The settings form's buttons: save under a chosen name, load a chosen configuration.
  void Speichern_Dialog() { Config_Save_Dialog(); }
  void Laden_Dialog() { Config_Load_Dialog(); }

 protected:
  void Config_Load(std::string_view config_name) override;
  void Config_Save(std::string_view config_name) override;
  void Resources_Create() override;
  void Resources_Destroy() override;
  void FilesClear() override;

  void Erzeuge_Daten_Anzahl_Bons();
  // Writes the grouped list to FileName (directory mode: replaces it when complete; FTP mode: the
  // owner-only temporary file). False, with the reason shown or logged, when it did not.
  bool SaveFileEnsure(const std::string& file_name);
  void FTPUpload();

 private:
  // The sums of a slot.
  struct Summen {
    int64_t bons = 0, cent = 0, menge = 0;
  };
  // A slot that only sales made (outside the pre-made hours).
  struct Zusatz {
    int filiale = 0;
    int32_t tag = 0;  // days after the period's first
    int stunde = 0;
    Summen summen;
    int64_t erste_zeile = 0;  // the first journal line of the slot
  };
  // The grouped list: every pre-made slot (branch in settings order, day, hour) by its index,
  // then the slots that only sales made. Memory goes with the slots, never with the journal.
  struct Liste {
    std::vector<int> filialen;
    std::vector<std::string> daten;  // yyyy-mm-dd of each day of the period
    int erste_stunde = 0, stunden = 0;
    std::vector<Summen> vorgefertigt;
    std::vector<Zusatz> zusatz;
  };
  // The selected branches, each once, in settings order (entries that are no branch number are
  // left out).
  std::vector<int> FilialNummern() const;
  // Hands each line of the file (CR LF ended) to out, in the file's order.
  void Liste_in_StringList_Konvertieren(const std::function<void(std::string_view)>& out);
  void FTPConnectionFailed();
  void FTPFailure(int kind);

  // Settings.
  std::string FExportDateiname;
  TFreqMessMedium FExpMedium = wemDisc;
  std::string FFTPFilename;
  std::string FFTPFileCnct;
  std::vector<std::string> FFilialen;
  int FUhrzeitVon = 0;
  int FUhrzeitBis = 0;
  TFreqMessZeitraumArt FZeitraumArt = fmzaVonBisDatum;
  Datum FDatumVon{};
  Datum FDatumBis{};
  int FAnzahlTage = 7;

  // Working objects of a run.
  std::map<int, std::string> FGLN;  // the branch table's GLNs (non-empty ones)
  bool FGLNGeladen = false;
  Liste FListe_Gruppiert;
  bool FListeFertig = false;  // the counting ran to its end
  std::unique_ptr<host::TransferClient> FFTP;
  bool FFTPConnect = false;
  bool FFTPFehler = false;  // the upload failed: the run goes on to its end, marked failed
  std::filesystem::path FTmpFilename;
};

}  // namespace vela::generators
