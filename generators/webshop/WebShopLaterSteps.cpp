// TWebShop: the steps of the run that later work fills, each called in its place already.
// Until then they do nothing:
//
//   validation and delivery: XSD_Validierung, Datei_Zippen, FTPUpload, SendMailMitAnhang,
//     Bilderdienst_Einrichten;
//   the document export: ErzeugeDaten_Belege.
#include "generators/webshop/WebShop.h"

namespace vela::generators {

// The picture service of the article reader (connection, upload mode, log, progress).
void TWebShop::Bilderdienst_Einrichten() {}

// The article document against the schema "webexport.xsd".
void TWebShop::XSD_Validierung() {}

// The article document packed into a ZIP archive ("ZIPARCHIVERSTELLEN").
void TWebShop::Datei_Zippen() {}

// The document export ("EXPORTBELEGDATA").
void TWebShop::ErzeugeDaten_Belege() {}

// The uploads of the FTP medium.
void TWebShop::FTPUpload() {}

// The article document by mail.
void TWebShop::SendMailMitAnhang() {}

bool TWebShop::XML_Datei_Validieren(const std::filesystem::path&) {
  return true;
}

void TWebShop::Belegbuchungen_Uebernehmen() {}

void TWebShop::Belegbuchungen_Verwerfen() {}

void TWebShop::Bild_Vormerken(TUploadBild bild) {
  if (!FUploadBildNamen.insert(bild.name).second) return;
  FUploadBilder.push_back(std::move(bild));
}

}  // namespace vela::generators
