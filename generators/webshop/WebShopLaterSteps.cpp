// TWebShop: the steps of the run that later work fills, each called in its place already.
// Until then they do nothing:
//
//   the document export: ErzeugeDaten_Belege.
#include "generators/webshop/WebShop.h"

namespace vela::generators {

// The document export ("EXPORTBELEGDATA").
void TWebShop::ErzeugeDaten_Belege() {}

void TWebShop::Belegbuchungen_Uebernehmen() {}

void TWebShop::Belegbuchungen_Verwerfen() {}

void TWebShop::Bild_Vormerken(TUploadBild bild) {
  // Logos (files in the logo folder) go over a connection of their own, so a logo and a picture
  // may carry the same name; each is listed once within its kind.
  const bool logo = bild.picture_id == 0 && !FTmpLogoDir.empty() && !bild.datei.empty() &&
                    bild.datei.parent_path().lexically_normal() ==
                        (FTmpLogoDir / "").parent_path().lexically_normal();
  if (!FUploadBildNamen.insert((logo ? "L/" : "B/") + bild.name).second) return;
  FUploadBilder.push_back(std::move(bild));
}

}  // namespace vela::generators
