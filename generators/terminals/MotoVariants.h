// The variants of the tagged terminal file for other receivers:
//
//   TAndroidMDE  kind 2, mode 1: the same file for Android terminals ("motomde.mde").
//   TKlauserMDE  kind 3, mode 2: "klausmde.mde" with the currency parameter "WAEHRUNG", price
//                records per branch (retail "S", calculation "R"), and a copy into the folder of
//                the suite's settings file (STANDARD / KLAUSER / Lokalverzeichnis).
//   TNBInvAuf    kind 4, mode 3: "nbinvsta.inv" for the notebook stocktaking with the customer
//                parameter "KUNDKENN", packed into "nbinvsta.zip" and uploaded over a connection
//                of the suite or copied into the export folder.
#pragma once

#include "generators/terminals/MotoMDE.h"

namespace vela::generators {

class TAndroidMDE : public TMotoMDE {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TAndroidMDE(const framework::TVODOveeratorClass& cls = Class()) : TMotoMDE(cls) {}
  int ExportModus() const override { return 1; }
};

class TKlauserMDE : public TMotoMDE {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TKlauserMDE(const framework::TVODOveeratorClass& cls = Class());
  int ExportModus() const override { return 2; }

 protected:
  void ErzeugeParam() override;
  void ErzeugePreise() override;
  // The copy into the local folder of the suite's settings file.
  void Ausliefern() override;

 private:
  // The article's valid prices of the branch and kind, as ranges, or the company's (branch 0)
  // when the branch has none of its own; false when there are none.
  bool PreiseLesen(int64_t article_id, int branch_no, bool kvk, std::vector<terminal::Preis>& out);
  // The price look-ups of the run, per branch and kind (retail, calculation).
  std::vector<std::unique_ptr<terminal::TPreisAuswahl>> FPreisAuswahl;
  std::vector<int> FPreisFilialen;
  bool ErzeugeSVK(const TMotoArtKernDaten& k, int branch_no,
                  const std::vector<terminal::Preis>& preise);
  bool ErzeugeKVK(const TMotoArtKernDaten& k, int branch_no,
                  const std::vector<terminal::Preis>& preise);
  bool SchreibePreise(const TMotoArtKernDaten& k, int branch_no, const char* art,
                      const std::vector<terminal::Preis>& preise);
};

class TNBInvAuf : public TMotoMDE {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TNBInvAuf(const framework::TVODOveeratorClass& cls = Class());
  int ExportModus() const override { return 3; }

 protected:
  void ErzeugeParam() override;
  // Packing, then the upload or the copy into the export folder.
  void Ausliefern() override;
};

}  // namespace vela::generators
