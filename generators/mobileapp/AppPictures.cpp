// The picture intake of the mobile-app export: the pictures the apps left in "APP_Bilder" on the
// server are fetched into the suite's folder 44 and booked by their names:
//
//   art_<product id>_….jpg                    the article with that product id ("1-100000-0")
//   herstart_<number><15 characters>.jpg      the article of that manufacturer's or supplier's
//                                             number (base name at least 24 characters)
//   noart_<aaaa>_<bbbb>_<14 characters>.jpg   goods without an article: the article that carries
//                                             the number pair "a-b" as foreign number (kind 7);
//                                             base name exactly 30 characters
//
// A server file is deleted only after a complete local copy; a booked picture of the first two
// forms is scaled, stored with its record in one transaction and then removed from the folder.
// What cannot be booked stays in the folder for the next run.
#include <algorithm>
#include <cstring>

#include "framework/Guarded.h"
#include "generators/imports/ImportFiles.h"
#include "generators/mobileapp/MobileAppDataGen.h"
#include "host/Host.h"
#include "host/Pictures.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDownloadOp = "TORB_Mobile_App_DataGen.DownloadPics";
constexpr const char* kMitArtNrOp = "TORB_Mobile_App_DataGen.Bilder_mitArtNr_verarbeiten";
constexpr const char* kOhneArtNrOp = "TORB_Mobile_App_DataGen.Bilder_ohneArtNr_verarbeiten";
// The server folder the apps leave their pictures in.
constexpr std::string_view kBilderOrdner = "APP_Bilder";
// The suite's folder of the apps' pictures.
constexpr int kBilderArt = 44;
// Picture files larger than this are not read (no phone's picture comes near it).
constexpr int64_t kMaxBildDatei = 64LL << 20;

void Warnung(const char* op, std::string_view text) {
  host::Current().Errors().Add(host::LogLevel::Warning, op, "", text);
}

// Whether the file holds a picture the suite loads, told by its first bytes (JPEG, PNG, GIF,
// WebP, TIFF), whatever its name says.
bool IstBild(const fs::path& datei) {
  std::unique_ptr<host::ReadableFile> in;
  if (host::CurrentFiles().OpenForReading(datei, in) != 0) return false;
  char kopf[12] = {};
  const int64_t n = in->Read(kopf, sizeof kopf);
  if (n < 4) return false;
  const auto beginnt = [&](const char* magic, size_t len, size_t at = 0) {
    return static_cast<size_t>(n) >= at + len && std::memcmp(kopf + at, magic, len) == 0;
  };
  return beginnt("\xFF\xD8\xFF", 3) || beginnt("\x89PNG\r\n\x1A\n", 8) || beginnt("GIF87a", 6) ||
         beginnt("GIF89a", 6) || (beginnt("RIFF", 4) && beginnt("WEBP", 4, 8)) ||
         beginnt("II*\0", 4) || beginnt("MM\0*", 4);
}

}  // namespace

void TORB_Mobile_App_DataGen::DownloadPics() {
  Guarded(kDownloadOp, [&] {
    FFileSetCount = 0;
    SetCurrentFile("FTPDownload Bilder");
    DoProgress();
    host::Files& files = host::Current().FileSys();
    const fs::path lokal = files.FolderByKind(kBilderArt);
    std::optional<host::Connection> c =
        host::Current().Connections().Find(kAppStandardVerbindung, "MOBILEAPP");
    if (!c) {
      Warnung(kDownloadOp, "Die FTP-Verbindung " + host::Quoted(kAppStandardVerbindung) +
                               " ist nicht bekannt; keine Bilder abgeholt");
      return;
    }
    // The pictures' folder lies in the login folder.
    c->remote_dir.clear();
    std::unique_ptr<host::TransferClient> ftp = host::Current().NewTransferClient(*c);
    ftp->SetProgress([this](int64_t, int64_t) {
      DoProgress();
      return !Abort();
    });
    imports::TFtpDownload dl({
        .operation = kDownloadOp,
        .local_folder = lokal,
        .protected_mode = true,
        .temp_name = [](std::string_view name) { return GetTempFTPFileName(name); },
        // Pictures of every name form contain "art".
        .accept = [](std::string_view name) { return name.find("art") != std::string_view::npos; },
        .aborted = [this] { return Abort(); },
        .arrived =
            [this](const fs::path&) {
              ++FFileSetCount;
              ++FSetCount;
              DoProgress();
            },
        .failure =
            [](int, const std::string& text) {
              host::Current().Errors().Add(host::LogLevel::Error, kDownloadOp, "", text);
            },
    });
    const bool verbunden = ftp->Connect();
    host::Current().Errors().Add(
        host::LogLevel::Trace, kDownloadOp, "",
        "(connect) " + c->name + (verbunden ? "" : ": " + ftp->LastError()));
    if (!verbunden) {
      host::Current().Errors().Add(host::LogLevel::Error, kDownloadOp, "", ftp->LastError());
    } else {
      std::vector<host::RemoteEntry> eintraege;
      const bool gelistet = ftp->List(eintraege);
      const bool da = std::any_of(eintraege.begin(), eintraege.end(), [](const auto& e) {
        return e.is_dir && e.name == kBilderOrdner;
      });
      if (!gelistet) {
        host::Current().Errors().Add(host::LogLevel::Error, kDownloadOp, "", ftp->LastError());
      } else if (!da) {
        host::Current().Errors().Add(host::LogLevel::Trace, kDownloadOp, "",
                                     "(list) kein Ordner " + std::string(kBilderOrdner));
      } else if (!ftp->ChangeDir(kBilderOrdner)) {
        host::Current().Errors().Add(host::LogLevel::Error, kDownloadOp, "", ftp->LastError());
      } else {
        dl.Run(*ftp);
      }
    }
    if (ftp->Connected()) {
      ftp->Disconnect();
      host::Current().Errors().Add(host::LogLevel::Trace, kDownloadOp, "",
                                   "(disconnect) " + c->name);
    }
  });
}

bool TORB_Mobile_App_DataGen::ladeBilderInQueue(Queue& queue, std::string_view praefix) {
  const fs::path lokal = host::Current().FileSys().FolderByKind(kBilderArt);
  // The regular files only (no links, no writer's temporaries); the prefix compares by case.
  for (const fs::path& p : imports::RegularFiles(lokal)) {
    if (Abort()) break;
    if (p.filename().string().rfind(praefix, 0) != 0) continue;
    queue.push_back(p);
    DoProgress();
  }
  return !queue.empty();
}

void TORB_Mobile_App_DataGen::extractProdId(const fs::path& datei, host::ProductId& key) {
  key = {};
  const std::string b = datei.stem().string();
  if (b.rfind("art_", 0) == 0) {
    const std::string r = b.substr(4);
    const std::string text = r.substr(0, r.find('_'));
    if (text.empty()) return;
    if (const std::optional<host::ProductId> p =
            host::Current().Data().ResolveArticleIdentifier(text)) {
      key = *p;
    }
  } else if (b.rfind("herstart_", 0) == 0 && b.size() >= 24) {
    if (!FHoLArtNr2ProdID) {
      FHoLArtNr2ProdID = std::make_unique<TORB_HerstLiefArtNr2ProdId>();
      FHoLArtNr2ProdID->Abort = Abort();
    }
    const std::string nummer = host::NormalizeArticleNumberKey(b.substr(9, b.size() - 24));
    TInt32Trio t;
    if (!nummer.empty() && FHoLArtNr2ProdID->HoLArtNum_2_ProdId(nummer, true, t, true)) {
      key = ToProductId(t);
    }
  }
}

bool TORB_Mobile_App_DataGen::BuchePic(const host::ProductId& produkt, const fs::path& datei) {
  if (!IstBild(datei)) {
    Warnung(kMitArtNrOp, datei.filename().string() + ": kein Bild; die Datei bleibt liegen");
    return false;
  }
  std::string jpeg;
  try {
    host::TLeadGraphic g;
    g.LoadFromRegularFile(datei, kMaxBildDatei);
    g.Reduce(FBildMaxX > 0 ? FBildMaxX : INT32_MAX, FBildMaxY > 0 ? FBildMaxY : INT32_MAX);
    jpeg = g.SaveToBuffer(".jpg", FBildQuality > 0 ? FBildQuality : 85);
  } catch (const std::exception& e) {
    Warnung(kMitArtNrOp,
            "Defektes Bild " + datei.filename().string() + ": " + host::Printable(e.what(), 300));
    return false;
  }
  host::ArticlePicture rec = FABilManiDM->NewPictureRecord(produkt);
  rec.file_name = datei.filename().string();
  rec.source = "App";
  rec.size_bytes = static_cast<int64_t>(jpeg.size());
  FABilManiDM->AppendWithData(rec, jpeg);
  return true;
}

void TORB_Mobile_App_DataGen::Bilder_mitArtNr_verarbeiten() {
  Guarded(kMitArtNrOp, [&] {
    FFileSetCount = 0;
    SetCurrentFile("Bilder werden verarbeitet");
    DoProgress();
    if (!FABilManiDM) throw std::runtime_error("Die Bildverwaltung fehlt");
    // Both forms every time, product ids first: a file that cannot be booked must not hold up
    // the others.
    Queue queue;
    ladeBilderInQueue(queue, "art");
    ladeBilderInQueue(queue, "herstart");
    for (const fs::path& datei : queue) {
      if (Abort()) break;
      Guarded(kMitArtNrOp, [&] {
        host::ProductId key;
        extractProdId(datei, key);
        if (key.IsEmpty() || !host::Current().Data().ProductExists(key)) {
          Warnung(kMitArtNrOp,
                  datei.filename().string() + ": kein Artikel gefunden; die Datei bleibt liegen");
          return;
        }
        if (!BuchePic(key, datei)) return;
        // Booked: the file goes only now, after the booking's commit.
        if (const int e = host::CurrentFiles().RemoveFile(datei); e != 0) {
          Warnung(kMitArtNrOp,
                  datei.string() + " gebucht, aber nicht gelöscht: " + std::strerror(e));
        }
        ++FFileSetCount;
        ++FFileCount;
        SetCurrentFile(datei);
        DoProgress();
      });
    }
  });
}

void TORB_Mobile_App_DataGen::extractPicNr(const fs::path& datei, TIntPair& paar) {
  paar = {};
  const std::string b = datei.stem().string();
  if (b.size() != 30) return;
  const auto zahl = [&](size_t at) {
    const std::optional<int64_t> n = platform::TryParseInt(std::string_view(b).substr(at, 4));
    return n ? static_cast<int32_t>(*n) : 0;
  };
  paar = {zahl(6), zahl(11)};
}

void TORB_Mobile_App_DataGen::getProduktID(const TIntPair& paar, host::ProductId& key) {
  key = {};
  const std::string text = platform::FormatInt(paar.Int1) + "-" + platform::FormatInt(paar.Int2);
  const std::vector<host::ProductId> liste =
      host::Current().Data().ProductsWithForeignNumber(host::kForeignNumberPair, text);
  if (!liste.empty()) key = liste.back();
}

void TORB_Mobile_App_DataGen::Bilder_ohneArtNr_verarbeiten() {
  Guarded(kOhneArtNrOp, [&] {
    Queue queue;
    if (!ladeBilderInQueue(queue, "noart")) return;
    for (const fs::path& datei : queue) {
      if (Abort()) break;
      Guarded(kOhneArtNrOp, [&] {
        TIntPair paar;
        extractPicNr(datei, paar);
        if (paar == TIntPair{}) return;
        host::ProductId key;
        getProduktID(paar, key);
        if (key.IsEmpty()) {
          Warnung(kOhneArtNrOp, datei.filename().string() + ": kein Artikel zum Nummernpaar");
          return;
        }
        const std::string text =
            platform::FormatInt(paar.Int1) + "-" + platform::FormatInt(paar.Int2);
        if (host::Current().Data().BookPairPicture(key, text, 0, datei.filename().string())) {
          ++FFileSetCount;
          ++FFileCount;
          SetCurrentFile(datei);
          DoProgress();
        }
      });
    }
  });
}

}  // namespace vela::generators
