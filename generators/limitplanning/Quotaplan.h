// TQuotaplan: the limit-planning export. It checks its settings, lets TdmQuotaplan compute the
// plan figures of a season for the chosen branches and plan groups, and writes them into the
// planning workbook: the sheet "Limitplanung" with the company figures and one column per plan
// group, and per plan group a sheet "Analyse " + its name with the supplier analysis. The workbook
// is saved as a new file "Quotaplan_<type><year>_<yyyymmdd>_<hhnnss>.xlsx" in the export folder;
// a batch run names it on standard output and in an info entry of the error log, the window's
// result of the run offers it for download.
//
//   datenexport -N:QUOTAPLAN -L:<user>
//
// A cancelled run still saves the workbook and the log file with what was summed so far, marks
// the workbook's first sheet as incomplete and logs a warning.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/VODOveerator.h"
#include "generators/limitplanning/QuotaplanDM.h"
#include "platform/Workbook.h"

namespace vela::generators {

enum TVELA_Quotaplan_FilialenWahl { elfwAlleFilialen = 0, elfwSelektierteFilialen = 1 };

class TQuotaplan : public framework::TVODOveerator {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TQuotaplan(const framework::TVODOveeratorClass& cls = Class());
  ~TQuotaplan() override;

  // The settings keys in the order they are written, with their rules and defaults.
  static const framework::SettingsBinding<TQuotaplan>& Einstellungen();

  // The default periods of a season: limit planning and supplier analysis; another type leaves
  // them as they are.
  static void Zeitraeume_Einstellen(const TVELA_Saison& saison, TVELA_Zeitraum& limitplanung,
                                    TVELA_Zeitraum& lief_analyse);
  // Names longer than 21 characters are cut to 21 (room for "Analyse " in a sheet name of 31).
  static std::string Laenge_WG_Bezeichnung_Anpassen(std::string_view name);

  // Settings.
  const std::string& Exportpfad() const { return FExportpfad; }
  void SetExportpfad(std::string v) { FExportpfad = std::move(v); }
  const TVELA_Saison& Saison() const { return FSaison; }
  void SetSaison(TVELA_Saison v) { FSaison = std::move(v); }
  const TVELA_Zeitraum& ZRLimitplanung() const { return FZRLimitplanung; }
  void SetZRLimitplanung(TVELA_Zeitraum v) { FZRLimitplanung = v; }
  const TVELA_Zeitraum& ZRLiefAnalyse() const { return FZRLiefAnalyse; }
  void SetZRLiefAnalyse(TVELA_Zeitraum v) { FZRLiefAnalyse = v; }
  TVELA_Quotaplan_FilialenWahl FilialenWahl() const { return FFilialenWahl; }
  void SetFilialenWahl(TVELA_Quotaplan_FilialenWahl v) { FFilialenWahl = v; }
  const std::vector<std::string>& Filialen() const { return FFilialen; }
  void SetFilialen(std::vector<std::string> v) { FFilialen = std::move(v); }
  const std::vector<std::string>& Warengruppen() const { return FWarengruppen; }
  void SetWarengruppen(std::vector<std::string> v) { FWarengruppen = std::move(v); }
  bool LogSchreiben() const { return FLogSchreiben; }
  void SetLogSchreiben(bool v) { FLogSchreiben = v; }
  const std::string& LogPfad() const { return FLogPfad; }
  void SetLogPfad(std::string v) { FLogPfad = std::move(v); }
  bool Hochrechnung() const { return FHochrechnung; }
  void SetHochrechnung(bool v) { FHochrechnung = v; }

  // The run's calculation module and the workbook of the last run (tests, the download).
  const TdmQuotaplan& Rechnung() const { return FDM; }
  const platform::Workbook* Arbeitsmappe() const { return FArbeitsmappe.get(); }
  // The file the last run saved; empty when it saved none.
  const std::filesystem::path& Ergebnisdatei() const { return FErgebnisdatei; }

  // The settings checks, each failure a message "STANDARD" 991; false at the first failure.
  bool TesteVerarbeitung();

  void Verarbeiten_Start() override;
  void Verarbeiten() override;
  void Verarbeiten_Ende() override;

  // Writes value into the workbook's sheet at the column (a number, or letters: "C" is 3) and row,
  // after Uebergebe_Wert_Pruefung.
  using Wert = std::variant<double, std::string>;
  void Uebergebe_Wert(std::string_view sheet, std::variant<int, std::string> column, int row,
                      const Wert& value);
  // Reports a sheet the workbook lacks (".1") or a cell outside the sheet's used range (".2").
  bool Uebergebe_Wert_Pruefung(std::string_view sheet, int column, int row);

  // The settings form's buttons.
  void Speichern_Dialog() { Config_Save_Dialog(); }
  void Laden_Dialog() { Config_Load_Dialog(); }

 protected:
  void Config_Load(std::string_view config_name) override;
  void Config_Save(std::string_view config_name) override;
  void FilesClear() override;

 private:
  void Artikel_Gelesen(int32_t position, bool& aborted);
  // The workbook of the layout, without figures.
  void Arbeitsmappe_Anlegen();
  void Quotaplan_Werte_Nach_EXCEL_Uebergeben();
  void Uebergebe_Limitplanung_Mandant();
  void Uebergebe_Limitplanung_Ist_Umsatz_Vorjahr();
  void Uebergebe_Limitplanung_Saison();
  void Uebergebe_Limitplanung_Warengruppen_Informationen();
  void Uebergebe_LiefAnalyse_Lieferantenbewertung();
  void Quotaplan_Tabelle_Speichern_Oeffnen();

  // Settings.
  std::string FExportpfad;
  TVELA_Saison FSaison;
  TVELA_Zeitraum FZRLimitplanung, FZRLiefAnalyse;
  TVELA_Quotaplan_FilialenWahl FFilialenWahl = elfwAlleFilialen;
  std::vector<std::string> FFilialen;
  std::vector<std::string> FWarengruppen;
  bool FLogSchreiben = false;
  std::string FLogPfad;
  bool FHochrechnung = false;

  TdmQuotaplan FDM;
  std::unique_ptr<platform::Workbook> FArbeitsmappe;
  std::filesystem::path FErgebnisdatei;
};

}  // namespace vela::generators
