// The web-shop export's settings as one record, read from and written to the named configuration
// by one table (TWebShop::Einstellungen(), WebShopSettings.cpp; docs/webshop.md lists the keys).
// TWebShop derives from it, so the run and the settings form use the fields by their names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "collections/IntKeys.h"

namespace vela::generators {

// One remark to export: its kind (list "remark_kind": 1 article remark, 2 external remark, 3
// internal text, 4 to 10 additional remarks 1 to 7) and its output format (list "text_format": 1
// text, 2 RTF, 3 HTML).
struct TBemerkungsRec {
  uint8_t Art = 0;
  uint8_t Format = 0;
  bool operator==(const TBemerkungsRec&) const = default;
};
using TBemerkungsArr = std::vector<TBemerkungsRec>;

// One external customer-id kind to export with documents: its display name and key.
struct TExtKundIDRec {
  std::string Name;
  TIntPair Key;
  bool operator==(const TExtKundIDRec&) const = default;
};
using TExtKundIDArr = std::vector<TExtKundIDRec>;

// Export scopes (list "export_scope"), export kinds ("export_kind") and media.
enum : int { kUmfangAlle = 0, kUmfangArtikelgruppen = 1, kUmfangEANOderBildNr = 2 };
enum : int { kArtVollexport = 1, kArtDifferenzexport = 2 };
enum : int { kMediumVerzeichnis = 0, kMediumFTP = 1, kMediumMail = 2 };
// Combination of the selected article groups ("AGRSELKIND").
enum : int { kAuswahlOder = 1, kAuswahlAlle = 2, kAuswahlKeine = 3 };

struct TWebShopEinstellungen {
  int FWebExportUmfang = kUmfangArtikelgruppen;  // -1: a scope letter the suite does not know
  int FArtikelgruppenKind = kAuswahlAlle;
  std::vector<std::string> FArtikelgruppen;
  bool FExportArtikelData = true;
  bool FExportBelegData = false;
  std::vector<int> FExportBelegHerkuenfte;  // document origins 1 to 55, ascending
  bool FBilderULogosZuerst = false;
  bool FExportPics = false;
  bool FExportPicsSimple = false;
  bool FExportPicsAttributes = false;
  bool FExportBest = false;
  bool FExportAvis = true;
  bool FExportFilBest = false;
  bool FExportFilBest_AlleTypen = false;
  bool FExportDI = false;
  bool FExportWE = false;
  bool FExportArtGru = false;
  bool FExportAlternativeArtNrn = false;
  bool FExportEigeneEtiketten = false;
  int FExportWEAnzTage = 0;
  int FProzBestandExport = 0;
  bool FExportArtikelvorlagen = false;
  int FMindestbest = 0;
  int FMindestbestGroesse = 0;
  bool FDIMeInclude = false;
  bool FDIMeGrInclude = false;
  int FLiefVerfBestMinus = 0;
  int FExportLiefVerfxStunden = 0;
  bool FLiefVerfBestCheck = false;
  bool FLiefBestAlsFil = false;
  int FLiefBestFilNr = 0;
  int16_t FBestZusFil = 0;
  std::vector<int16_t> FBestFils;
  std::vector<int16_t> FPreisFils;
  std::vector<std::string> FArtVerwTypen;
  std::vector<std::string> FAltWGS;
  std::string FExpFilename;
  std::string FExpPicDir;
  std::string FFTPPicCnct;
  bool FClearPicDir = false;
  std::string FCodierung;
  bool FSecureUpload = false;
  int FExpMedium = kMediumVerzeichnis;
  std::string FFTPFileName = "webexport.xml";
  std::string FFTPFileCnct;
  std::string FMailAdressen;
  std::string FMailDateiName;
  std::string FMailAccountExport;
  bool FMailNachFTPUpload = false;
  std::string FMailAccount;
  int FMerkmalBez = 0;
  int FMerkmalFarb = 0;
  TBemerkungsArr FBemerkExport;
  std::string FParams;
  int FPreisFiliale = 0;
  bool FLogFileSchreiben = false;
  bool FDifferenzenBuchungen = true;
  bool FUPCisEAN = false;
  bool FEANUPC13 = false;
  int FWebExportArt = 0;  // 0: none given (written like a full export, booked like a difference)
  bool FExportHerstInfos = false;
  bool FExportHerstBem = false;
  int FExportHerstBemFormat = 1;
  bool FExportHerstLogos = false;
  bool FExportHerstMarken = false;
  int FExportHerstMarkenBemFormat = 1;
  std::string FExpLogoDir;
  bool FClearLogoDir = false;
  std::string FFTPLogoCnct;
  bool FXSDValidierung = false;
  int FExportBelegExpMedium = kMediumVerzeichnis;
  std::string FExportBelegFilename;
  std::string FExportBelegFTPFileName = "webbelegexport.xml";
  std::string FExportBelegFTPFileCnct;
  int FExportBelegAnzTage = 0;
  bool FExportBelegVELAKundID = false;
  bool FExportBelegExtKundID = false;
  TExtKundIDArr FExportBelegExtKundIDArr;
  bool FExportBelegPlattformInfKZ = false;
  std::vector<TIntPair> FKataloge_Selektiert;  // (client, catalogue)
  bool FImpVorExp = false;
  std::string FImpVorExp_Profil;
  bool FAltGG = false;
  bool FEKPreiseExportieren = false;
  bool FZIPArchivErstellen = false;
  bool FZeitstempelImDateinamen = false;
  bool FBMHaendlerArtNr = false;
  std::vector<std::string> FFremdEtiketten;
  std::vector<int> FSKUTypen;  // SKU types 16 to 19, ascending
  // The guard against mass deletion: the share (per cent) of the booked articles a run may
  // delete; 0 switches the guard off.
  int FLoeschgrenze = 25;

  // Older keys, still read when "BEMERKEXPORT" is missing, never written.
  bool FAltBemerkExtExport = false;
  bool FAltIntTextExport = false;
  bool FAltRTFComments = false;
  bool FAltRTFBemerkExt = false;
  bool FAltRTFIntText = false;
};

}  // namespace vela::generators

namespace vela::generators {

// The code letters the settings store, by list ("export_scope", "export_kind", "remark_kind",
// "text_format", "document_origin"): the suite ships the same letters with its code lists.
const std::vector<std::pair<int, std::string>>& WebShopCodeLetters(const std::string& list);

}  // namespace vela::generators
