// TWebShop: the article document by mail, and the notice mail after the FTP upload, through the
// suite's mail accounts (program key "WEBSHPEX").
#include <filesystem>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "host/Host.h"
#include "host/Names.h"
#include "host/Transfer.h"

namespace vela::generators {

using framework::Guarded;
namespace fs = std::filesystem;

namespace {

// Passed with the account name to the suite's mail accounts to find the account for this program.
constexpr std::string_view kProgramm = "WEBSHPEX";
constexpr std::string_view kSendefehler =
    "Bei der Auftragsübertragung per E-Mail ist ein Fehler aufgetreten.";

}  // namespace

bool TWebShop::SMTP_einrichten(const std::string& konto) {
  // Reset first, so a failed look-up leaves no account from an earlier mail.
  FSMTPKonto.reset();
  // False both when the account is missing and when the guarded block fails (its fallback value).
  return Guarded(
      "TWebShop.MailAfterFTPUpload",
      [&] {
        FSMTPKonto = host::Current().Mail().Account(konto, kProgramm);
        if (FSMTPKonto) return true;
        const std::string text =
            "Das E-Mail-Konto " + host::Quoted(konto) + " ist nicht eingerichtet.";
        host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.MailAfterFTPUpload", "",
                                     text);
        host::Current().Msgs().Show("STANDARD", 991, text, "TWebShop.MailAfterFTPUpload");
        return false;
      },
      false);
}

void TWebShop::SMTP_Verbindung_Open() {
  // Clears the flags of an earlier mail, so only this mail's outcome decides MailSenden's result.
  FSMTPConnected = false;
  FSMTPAborted = false;
  FSMTPFailureMsg.clear();
}

void TWebShop::SMTPConnect() {
  FSMTPConnected = true;
}

// The user sees only the fixed text; the cause from the mail service goes only into the error log.
void TWebShop::SMTPEMailSendFailed(const std::string& ursache) {
  FSMTPConnected = false;
  FSMTPAborted = true;
  FSMTPFailureMsg = std::string(kSendefehler);
  host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.SMTPEMailSendFailed", "",
                               std::string(kSendefehler) + " " + ursache);
  host::Current().Msgs().Show("STANDARD", 991, kSendefehler, "TWebShop.SMTPEMailSendFailed");
}

void TWebShop::SMTP_Verbindung_Close() {
  // Each mail is one transfer of the mail service: its connection is closed with it.
  FSMTPConnected = false;
}

// Sets up the account, sends one message and maps the service's phase onto the flags. It returns
// true only for a sent mail. The connection is marked closed at the end in every case.
bool TWebShop::MailSenden(const std::string& konto, const std::string& empfaenger,
                          const std::string& betreff, const std::string& text,
                          std::vector<host::MailMessage::Attachment> anhaenge) {
  if (!SMTP_einrichten(konto)) return false;
  SMTP_Verbindung_Open();
  host::MailMessage m;
  m.to = host::SplitMailAddresses(empfaenger);
  // An empty or unusable recipient string falls back to the account's own recipients;
  // MailAfterFTPUpload relies on this by passing "".
  if (m.to.empty()) m.to = host::SplitMailAddresses(FSMTPKonto->recipients);
  m.subject = betreff;
  m.body = text;
  m.attachments = std::move(anhaenge);
  // If the guarded send fails, the result is the send-phase failure, so it goes through
  // SMTPEMailSendFailed like a refused mail.
  const host::MailResult r = Guarded(
      "TWebShop.MailAfterFTPUpload", [&] { return host::Current().Mail().Send(*FSMTPKonto, m); },
      host::MailResult{host::MailResult::kSend, "Der E-Mail-Dienst ist ausgefallen."});
  switch (r.phase) {
    case host::MailResult::kSent:
      SMTPConnect();
      host::Current().Errors().Add(host::LogLevel::Info, "TWebShop.MailAfterFTPUpload", "",
                                   "E-Mail " + host::Quoted(betreff) + " über das Konto " +
                                       host::Quoted(konto) + " gesendet.");
      break;
    case host::MailResult::kConnect:
      FSMTPFailureMsg = "Verbindungsfehler";
      host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.SMTP_Verbindung_Open", "",
                                   "Verbindungsfehler: " + r.error);
      host::Current().Msgs().Show("STANDARD", 991, "Verbindungsfehler",
                                  "TWebShop.SMTP_Verbindung_Open");
      break;
    case host::MailResult::kRefused:
    case host::MailResult::kSend:
      SMTPEMailSendFailed(r.error);
      break;
  }
  // Only the kSent branch sets FSMTPConnected, so every other phase makes ok false even if r.ok()
  // were true.
  const bool ok = r.ok() && FSMTPConnected && !FSMTPAborted && FSMTPFailureMsg.empty();
  SMTP_Verbindung_Close();
  return ok;
}

// Artikelbuchungen_Abschliessen is called after the guarded block in every case. It gets false
// when nothing was saved, zipping failed, the name was refused or sending failed.
void TWebShop::SendMailMitAnhang() {
  bool ok = false;
  Guarded("TWebShop.SendMailMitAnhang", [&] {
    if (!FArtikelDateiGespeichert) return;
    // The receiver sees the configured name (with the run's stamp), not the working name.
    std::string name = Zeitstempel2Filename_WennNoetig(fs::path(FMailDateiName)).string();
    fs::path datei = FTmpFilename;
    // With a ZIP archive, the archive is sent instead of the document, and only if zipping
    // succeeded. The name gets the extension ".zip": "artikel.xml" becomes "artikel.zip".
    if (FZIPArchivErstellen) {
      if (!FZipOk) return;
      datei = FZipFileName;
      name = fs::path(name).replace_extension(".zip").string();
    }
    // A reason returned here means the name cannot be used for the attachment; no mail is sent and
    // ok stays false.
    if (const auto warum = host::CheckRemoteName(name)) {
      host::Current().Errors().Add(
          host::LogLevel::Error, "TWebShop.SendMailMitAnhang", "",
          "Der Dateiname " + host::Quoted(name) + " ist für den Anhang nicht möglich: " + *warum);
      return;
    }
    SetFileName("E-Mail-Versand");
    DoProgress();
    // One attachment: the file on disk, under the name the receiver sees. The subject is fixed and
    // the body is empty.
    ok = MailSenden(FMailAccountExport, FMailAdressen, "ExportDaten", "", {{datei, name}});
  });
  Artikelbuchungen_Abschliessen(ok);
}

std::string TWebShop::GetMailText(bool erfolg) {
  const auto jetzt = platform::Now();
  // The lines are separated by CRLF. Date and time come from one reading of the clock, in local
  // time.
  std::string text = erfolg ? "Der Upload der Exportdatei in den Webshop war erfolgreich."
                            : "Beim Upload der Exportdatei in den Webshop trat ein Fehler auf:";
  text += "\r\nKundenname: " + host::Current().Context().CustomerName();
  text += "\r\nDateiname: " + FFTPRemoteName;
  text += "\r\nDatum: " + platform::FormatLocal(jetzt, "dd.mm.yyyy");
  text += "\r\nUhrzeit: " + platform::FormatLocal(jetzt, "hh:nn:ss");
  return text;
}

void TWebShop::MailAfterFTPUpload(bool erfolg) {
  // Sent only when configured. The recipients are the account's own, and the outcome is not passed
  // on.
  if (!FMailNachFTPUpload) return;
  Guarded("TWebShop.MailAfterFTPUpload", [&] {
    MailSenden(FMailAccount, "",
               erfolg ? "Webshop-Export erfolgreich" : "Webshop-Export fehlerhaft",
               GetMailText(erfolg), {});
  });
}

}  // namespace vela::generators
