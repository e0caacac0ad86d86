// TWebShop: the pictures of an item ("pictures", or the single "picture" with "EXPORTPISI"), their
// attributes read from the image's header, and their local copies in the picture folder, which
// are written only for an article that passed the difference check. For the FTP and mail media
// the pictures the document names are listed for the delivery's upload instead.
#include <cmath>
#include <fstream>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Host.h"
#include "host/Names.h"
#include "host/SafeFile.h"
#include "host/Transfer.h"

namespace vela::generators {

using framework::Guarded;

namespace {

// A picture file larger than this is not read (a camera picture has a few megabytes).
constexpr int64_t kMaxBildBytes = 256 * 1024 * 1024;

// "YYYY-MM-DDTHH:MM:SS" as the document writes time stamps: date, a blank, "hh:nn:ss".
std::string Zeitstempel(std::string_view t) {
  std::string out(t);
  if (out.size() > 10 && (out[10] == 'T' || out[10] == 't')) out[10] = ' ';
  return out;
}

// The file's modification time as local "YYYY-MM-DDTHH:MM:SS"; empty when it does not exist.
std::string Dateizeit(const std::filesystem::path& p) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(p, ec);
  if (ec) return std::string();
  const auto sys = std::chrono::file_clock::to_sys(t);
  return platform::FormatLocal(std::chrono::time_point_cast<platform::Clock::duration>(sys),
                               "yyyy-mm-ddThh:nn:ss");
}

std::string Anfang(const std::filesystem::path& datei) {
  std::ifstream in(datei, std::ios::binary);
  char kopf[16] = {};
  in.read(kopf, sizeof kopf);
  return std::string(kopf, static_cast<size_t>(in.gcount()));
}

}  // namespace

std::string BildFormat(std::string_view k) {
  auto beginnt = [&](std::string_view s) { return k.substr(0, s.size()) == s; };
  if (beginnt("\xFF\xD8\xFF")) return ".jpg";
  if (beginnt("\x89PNG\r\n\x1A\n")) return ".png";
  if (beginnt("GIF87a") || beginnt("GIF89a")) return ".gif";
  if (beginnt("RIFF") && k.size() >= 12 && k.substr(8, 4) == "WEBP") return ".webp";
  if (beginnt(std::string_view("II*\0", 4)) || beginnt(std::string_view("MM\0*", 4))) {
    return ".tif";
  }
  return std::string();
}

std::string BildFormatDerEndung(const std::filesystem::path& name) {
  const std::string e = platform::ToLowerAscii(name.extension().string());
  if (e == ".jpg" || e == ".jpeg") return ".jpg";
  if (e == ".tif" || e == ".tiff") return ".tif";
  if (e == ".png" || e == ".gif" || e == ".webp") return e;
  return std::string();
}

void BildKopieren(const std::filesystem::path& datei, std::string_view daten,
                  const std::filesystem::path& ziel) {
  const std::string format = BildFormatDerEndung(ziel);
  const std::string kopf = datei.empty() ? std::string(daten.substr(0, 16)) : Anfang(datei);
  if (!format.empty() && BildFormat(kopf) == format) {
    if (!datei.empty()) {
      host::CopyFile(host::CurrentFiles(), datei, ziel);
    } else {
      host::SafeFile out(host::CurrentFiles(), ziel);
      out.Write(daten);
      out.Commit();
    }
    return;
  }
  host::TLeadGraphic g;
  if (!datei.empty()) {
    g.LoadFromRegularFile(datei, kMaxBildBytes);
  } else {
    g.LoadFromBuffer(daten);
  }
  g.SaveToFile(ziel, 85);
}

TWebShop::Bilder& TWebShop::BilderGoC() {
  if (!FBilder) FBilder = std::make_unique<Bilder>();
  return *FBilder;
}

void TWebShop::SchreibeBilder(const TArtikelDaten& d) {
  Bilder& b = BilderGoC();
  b.Clear();
  const bool verzeichnis = FExpMedium == kMediumVerzeichnis;
  std::vector<host::ArticlePicture> bilder;
  if (FLeser->FolgeBilder && FLeser->Bilder && FLeser->Bilder->IsOpen()) {
    FLeser->FolgeBilder->Zeilen(d.Stamm.id,
                                [&](const host::ArticlePicture& p) { bilder.push_back(p); });
  }
  // Only a single path component is a picture name; the first of a name wins.
  std::vector<host::ArticlePicture> gueltig;
  std::set<std::string, std::less<>> namen;
  for (host::ArticlePicture& p : bilder) {
    if (const std::optional<std::string> warum = host::CheckRemoteName(p.file_name)) {
      Log().ErrorLine("Bild " + host::Quoted(p.file_name, 80) + " zu Artikel " +
                      d.Stamm.article_number + " übergangen: " + *warum);
      continue;
    }
    if (!namen.insert(p.file_name).second) {
      Log().Line("Bild " + p.file_name + " zu Artikel " + d.Stamm.article_number +
                 " ist doppelt; das erste gilt.");
      continue;
    }
    gueltig.push_back(std::move(p));
  }
  if (FExportPicsSimple) {
    if (gueltig.empty()) return;
    gueltig.resize(1);
  }
  const std::string ordner = FTmpPicDir.string();
  auto dateiname = [&](const std::string& name) {
    return verzeichnis ? (FTmpPicDir / name).string() : name;
  };
  if (!FExportPicsSimple) SchreibeXMLTagStart("pictures");
  for (host::ArticlePicture& p : gueltig) {
    Bilder::Eintrag e;
    e.Name = p.file_name;
    e.Bild = p;
    // BildNeuSchreiben_Lokal: the copy is missing or older than the picture's last change.
    if (verzeichnis) {
      const std::string zeit = Dateizeit(FTmpPicDir / p.file_name);
      e.Neu = zeit.empty() || (!p.modified_at.empty() && zeit < p.modified_at.substr(0, 19));
    }
    // GetGraphic: the header only; pixels are decoded when a copy must be converted.
    const bool laden = (FExportPicsAttributes && !FExportPicsSimple) || e.Neu;
    host::TLeadGraphic* bild = nullptr;
    if (laden) {
      try {
        auto g = std::make_unique<host::TLeadGraphic>();
        if (p.has_data) {
          g->LoadFromBuffer(host::Current().Data().PictureData(p.id));
        } else {
          g->LoadFromRegularFile(p.image_file, kMaxBildBytes);
        }
        bild = g.get();
        b.Karte.AddOrSetValue(p.file_name, std::move(g));
      } catch (const std::exception& ex) {
        e.Ladefehler = true;
        e.Neu = false;
        Log().ErrorLine("Bild " + p.file_name + " zu Artikel " + d.Stamm.article_number +
                        " kann nicht geladen werden: " + ex.what());
      }
    }
    if (FExportPicsSimple) {
      SchreibeXMLTagWert("picture", dateiname(p.file_name));
      b.Eintraege.push_back(std::move(e));
      break;
    }
    SchreibeXMLTagStart("picture");
    SchreibeXMLTagStart("file");
    if (verzeichnis) SchreibeXMLTagWert("path", ordner);
    SchreibeXMLTagWert("name", dateiname(p.file_name));
    SchreibeXMLTagEnde("file");
    // SchreibePicZusatz.
    SchreibeXMLTagWert("id", platform::FormatInt(p.id));
    if (FNach->PartnerNr(p.producer_partner_no)) {
      SchreibeXMLTagStart("producer");
      SchreibeXMLTagWert("id", platform::FormatInt(p.producer_partner_no));
      SchreibeXMLTagEnde("producer");
      SchreibeXMLTagWert("produceritem", p.producer_item);
    }
    if (FNach->PartnerNr(p.supplier_partner_no)) {
      SchreibeXMLTagStart("supplier");
      SchreibeXMLTagWert("id", platform::FormatInt(p.supplier_partner_no));
      SchreibeXMLTagEnde("supplier");
      SchreibeXMLTagWert("supplieritem", p.supplier_item);
    }
    SchreibeXMLTagWert("pictype", "BILD");
    SchreibeXMLTagWert("source", p.source);
    if (FExportPicsAttributes) {
      SchreibeXMLTagStart("picvariant");
      if (!p.variant_text.empty()) SchreibeXMLTagWert("text", p.variant_text);
      SchreibeXMLTagEnde("picvariant");
    }
    SchreibeXMLTagStart("picattributes");
    if (!p.created_at.empty()) SchreibeXMLTagWert("timestampanlage", Zeitstempel(p.created_at));
    if (!p.modified_at.empty()) {
      SchreibeXMLTagWert("timestampbearbeitung", Zeitstempel(p.modified_at));
    }
    if (FExportPicsAttributes) {
      if (p.size_bytes > 0) SchreibeXMLTagWert("picsize", platform::FormatInt(p.size_bytes));
      if (bild) {
        SchreibeXMLTagWert("picwidth", platform::FormatInt(bild->Width()));
        SchreibeXMLTagWert("picheight", platform::FormatInt(bild->Height()));
        SchreibeXMLTagWert("picresolutionx", platform::FormatInt(std::lround(bild->XResolution())));
        SchreibeXMLTagWert("picresolutiony", platform::FormatInt(std::lround(bild->YResolution())));
        SchreibeXMLTagWert("picbitsperpixel", platform::FormatInt(bild->BitsPerPixel()));
      }
    }
    SchreibeXMLTagEnde("picattributes");
    SchreibeXMLTagEnde("picture");
    // For FTP and mail an image is kept only for its attributes.
    if (!verzeichnis && bild) b.Karte.Remove(p.file_name);
    b.Eintraege.push_back(std::move(e));
  }
  if (!FExportPicsSimple) SchreibeXMLTagEnde("pictures");
}

void TWebShop::SchreibeBilderLokal(const TArtikelDaten& d) {
  if (!FBilder) return;
  Bilder& b = *FBilder;
  if (FArtikelTyp != 0) {
    if (!b.Eintraege.empty()) {
      host::Current().Msgs().Show("STANDARD", 991, "Ungültiger Artikeltyp.",
                                  "TWebShop.SchreibeArtikelBilder");
    }
    b.Clear();
    return;
  }
  const bool verzeichnis = FExpMedium == kMediumVerzeichnis;
  for (const Bilder::Eintrag& e : b.Eintraege) {
    if (!verzeichnis) {
      // The delivery uploads every picture the document names, as the suite holds it.
      Bild_Vormerken({e.Bild.id, e.Bild.image_file, e.Name});
      continue;
    }
    if (!e.Neu) continue;
    const std::filesystem::path ziel = FTmpPicDir / e.Name;
    try {
      // The bytes the suite stores win over a file (as the suite's picture manager has it).
      if (e.Bild.has_data) {
        BildKopieren({}, host::Current().Data().PictureData(e.Bild.id), ziel);
      } else {
        BildKopieren(e.Bild.image_file, {}, ziel);
      }
    } catch (const std::exception& ex) {
      const std::string text = "Bild " + e.Name + " zu Artikel " + d.Stamm.article_number +
                               " nicht geschrieben: " + ex.what();
      Log().ErrorLine(text);
      host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.SchreibeBilderLokal", "", text);
    }
  }
  b.Clear();
}

}  // namespace vela::generators
