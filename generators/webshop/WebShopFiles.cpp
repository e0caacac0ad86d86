// TWebShop: the names of a run's files, the time stamp in them, and the clean-up of what a run
// wrote or left.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "host/Host.h"
#include "host/Names.h"
#include "host/SafeFile.h"
#include "host/Transfer.h"

namespace vela::generators {

using framework::Guarded;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kArbeitsPrefix = "webshop.";

// The suite's session suffix as part of a file name (it names files, never folders above them).
std::string Suffix() {
  std::string s = host::Current().Context().Data().session_suffix;
  for (char& c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) c = '_';
  }
  return s;
}

// The name's last part without its extension ("webexport" of "dir/webexport.xml").
std::string Basisname(std::string_view name) {
  return fs::path(name).filename().stem().string();
}

// The process that owns a working folder, from its name ("webshop.<suffix>.<pid>"); 0 for none.
long ProzessDesOrdners(const std::string& name) {
  if (name.rfind(kArbeitsPrefix, 0) != 0) return 0;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 >= name.size() || dot < kArbeitsPrefix.size() - 1) {
    return 0;
  }
  const std::optional<int64_t> pid = platform::TryParseInt(std::string_view(name).substr(dot + 1));
  return pid && *pid > 0 ? static_cast<long>(*pid) : 0;
}

bool ProzessBeendet(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the regular files of a folder and then the folder when it is empty; never descends
// further than one level of "weblogos." folders, which a run of ours makes itself.
void ArbeitsOrdnerEntfernen(host::Files& files, const fs::path& ordner) {
  std::error_code ec;
  for (fs::directory_iterator it(ordner, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (fs::is_regular_file(st)) {
      files.Delete(it->path());
    } else if (fs::is_directory(st) && it->path().filename().string().rfind("weblogos.", 0) == 0) {
      std::error_code ec2;
      for (fs::directory_iterator in(it->path(), ec2), e2; !ec2 && in != e2; in.increment(ec2)) {
        if (fs::is_regular_file(in->symlink_status(ec2))) files.Delete(in->path());
      }
      fs::remove(it->path(), ec2);
    }
  }
  fs::remove(ordner, ec);
}

}  // namespace

fs::path TWebShop::PfadImSuite(std::string_view name) {
  const std::string_view t = platform::Trim(name);
  if (t.empty()) return {};
  fs::path p(t);
  // Never the working folder of a scheduled process: a relative name lies in the suite's home.
  if (p.is_relative()) p = host::Current().Home() / p;
  return p.lexically_normal();
}

std::string TWebShop::ZeitstempelText(platform::Clock::time_point t) {
  return platform::FormatLocal(t, "_yyyymmdd_hhnnss");
}

void TWebShop::Dateirumpf_Ermitteln(const fs::path& name, fs::path& rumpf,
                                    std::string& erweiterung) {
  erweiterung = name.filename().extension().string();
  rumpf = name;
  rumpf.replace_extension();
}

fs::path TWebShop::Zeitstempel2Filename_WennNoetig(const fs::path& name) {
  if (!FZeitstempelImDateinamen || name.empty()) return name;
  if (!FZeitstempel) FZeitstempel = platform::Now();
  fs::path rumpf;
  std::string erweiterung;
  Dateirumpf_Ermitteln(name, rumpf, erweiterung);
  return fs::path(rumpf.string() + ZeitstempelText(*FZeitstempel) + erweiterung);
}

std::string TWebShop::GetTmpFTPFilename() const {
  return Basisname(FFTPFileName) + "." + Suffix();
}

std::string TWebShop::GetTmpMailFilename() const {
  return Basisname(FMailDateiName) + "." + Suffix();
}

std::string TWebShop::GetExportBelegTmpFTPFilename() const {
  return "webbelegexp." + Suffix();
}

fs::path TWebShop::ArbeitsOrdner() const {
  // One value of the suffix serves the whole suite: the process id keeps two runs at once (two
  // shops, two scheduler entries) from sharing and clearing each other's files.
  return host::Current().FileSys().Folder("statemp") /
         (std::string(kArbeitsPrefix) + Suffix() + "." + std::to_string(::getpid()));
}

fs::path TWebShop::MakeWWSDir() {
  fs::path ordner = ArbeitsOrdner() / ("weblogos." + Suffix());
  fs::create_directories(ordner);
  return ordner / "";
}

void TWebShop::SetExportFileAndDir() {
  FTmpFilename.clear();
  FTmpPicDir.clear();
  FTmpLogoDir.clear();
  FExportBelegTmpFilename.clear();
  const bool arbeitsordner = (FExportArtikelData && FExpMedium != kMediumVerzeichnis) ||
                             (FExportBelegData && FExportBelegExpMedium == kMediumFTP);
  if (arbeitsordner) fs::create_directories(ArbeitsOrdner());
  if (FExportArtikelData) {
    switch (FExpMedium) {
      case kMediumFTP:
        FTmpFilename = ArbeitsOrdner() / GetTmpFTPFilename();
        FTmpLogoDir = MakeWWSDir();
        break;
      case kMediumMail:
        FTmpFilename = Zeitstempel2Filename_WennNoetig(ArbeitsOrdner() / GetTmpMailFilename());
        break;
      default:
        FTmpFilename = Zeitstempel2Filename_WennNoetig(PfadImSuite(FExpFilename));
        // Only the directory medium names the user's picture folder.
        FTmpPicDir = PfadImSuite(FExpPicDir);
        FTmpLogoDir = PfadImSuite(FExpLogoDir);
        break;
    }
  }
  if (FExportBelegData) {
    FExportBelegTmpFilename = Zeitstempel2Filename_WennNoetig(
        FExportBelegExpMedium == kMediumFTP ? ArbeitsOrdner() / GetExportBelegTmpFTPFilename()
                                            : PfadImSuite(FExportBelegFilename));
  }
}

void TWebShop::FilesClear() {
  Guarded("TWebShop.FilesClear", [&] {
    FSaxWriter.Discard();
    FSaxWriter_Belege.Discard();
    SetExportFileAndDir();
    host::Files& files = host::Current().FileSys();
    // A file and what a killed run of ours left of it under a temporary name.
    // A file that stays would be taken for this run's output: its failure is an error of the run.
    auto entfernen = [&](const fs::path& p) {
      if (files.Delete(p)) return;
      host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.FilesClear", "",
                                   "Datei konnte nicht gelöscht werden: " + p.string());
    };
    auto loesche = [&](const fs::path& p, std::vector<std::string> weitere = {}) {
      if (p.empty() || p.filename().empty()) return;
      entfernen(p);
      weitere.push_back(p.filename().string());
      host::RemoveTemporaries(files, p.parent_path(), weitere);
    };
    if (FExportArtikelData && !FTmpFilename.empty()) {
      const fs::path rumpf = FTmpFilename.parent_path() / FTmpFilename.stem();
      loesche(FTmpFilename);
      loesche(fs::path(rumpf.string() + ".zip"));
      loesche(fs::path(rumpf.string() + ".xml"));
    }
    if (FExportArtikelData) loesche(PfadImSuite(FExpFilename));
    if (FExportBelegData) {
      loesche(FExportBelegTmpFilename);
      loesche(PfadImSuite(FExportBelegFilename));
    }
    // Pictures and logos: only their files, never anything below; the folder itself only when
    // the run made it (not the directory medium) and it is empty then.
    const std::string maske = "*" + host::Current().Context().Data().picture_extension;
    auto leeren = [&](const fs::path& ordner, bool aufraeumen) {
      std::error_code ec;
      if (ordner.empty() || !aufraeumen || !fs::is_directory(ordner, ec)) return;
      for (const fs::path& p : files.Search(ordner, {maske})) entfernen(p);
      if (FExpMedium != kMediumVerzeichnis) fs::remove(ordner, ec);
    };
    leeren(FTmpPicDir, FClearPicDir || FExpMedium != kMediumVerzeichnis);
    leeren(FTmpLogoDir, FClearLogoDir || FExpMedium != kMediumVerzeichnis);
    // This process's working folder: what an earlier run of it left there (renamed and stamped
    // files would block the next rename and fill the disk).
    std::error_code ec;
    const fs::path eigener = ArbeitsOrdner();
    for (fs::directory_iterator it(eigener, ec), end; !ec && it != end; it.increment(ec)) {
      if (fs::is_regular_file(it->symlink_status(ec))) entfernen(it->path());
    }
    ec.clear();
    // Working folders of runs that have ended (a killed run's files among them).
    const fs::path temp = files.Folder("statemp");
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const long pid = ProzessDesOrdners(name);
      if (pid == 0 || pid == ::getpid() || !fs::is_directory(it->symlink_status(ec))) continue;
      if (ProzessBeendet(pid)) ArbeitsOrdnerEntfernen(files, it->path());
    }
  });
}

void TWebShop::FTPDateienEntfernen() {
  Guarded("TWebShop.FTPDateienEntfernen", [&] {
    host::Files& files = host::Current().FileSys();
    auto entfernen = [&](const fs::path& p) {
      if (p.empty() || files.Delete(p)) return;
      host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.FilesClear", "",
                                   "Datei konnte nicht gelöscht werden: " + p.string());
    };
    // A working file and the name it was renamed to for the server (only a name the server could
    // take: any other was never renamed to).
    auto mit_umbenannter = [&](const fs::path& arbeitsdatei, const std::string& remotename) {
      if (arbeitsdatei.empty()) return;
      entfernen(arbeitsdatei);
      if (!host::CheckRemoteName(remotename)) {
        entfernen(Zeitstempel2Filename_WennNoetig(arbeitsdatei.parent_path() / remotename));
      }
    };
    if (FExportArtikelData && FExpMedium == kMediumFTP) {
      mit_umbenannter(FTmpFilename, FFTPFileName);
      if (!FZipFileName.empty()) entfernen(FZipFileName);
      std::error_code ec;
      if (!FTmpLogoDir.empty() && fs::is_directory(FTmpLogoDir, ec)) {
        const std::string maske = "*" + host::Current().Context().Data().picture_extension;
        for (const fs::path& p : files.Search(FTmpLogoDir, {maske})) entfernen(p);
        fs::remove(FTmpLogoDir, ec);
      }
    }
    if (FExportBelegData && FExportBelegExpMedium == kMediumFTP) {
      mit_umbenannter(FExportBelegTmpFilename, FExportBelegFTPFileName);
    }
  });
}

}  // namespace vela::generators
