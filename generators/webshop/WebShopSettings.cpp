// The web-shop export's settings: one table of keys, rules and defaults (in the order they are
// read and written), and the rules applied after reading.
#include <algorithm>
#include <filesystem>
#include <map>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"

namespace vela::generators {

using framework::Guarded;
using framework::SettingRule;

namespace {

// Splits at every separator and keeps empty parts: "a##b" gives "a", "", "b", and an empty input
// gives one empty part. Callers therefore see every slot between separators and decide for
// themselves what to skip.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    parts.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// Finds the first code whose letter equals the text exactly, in the list's order. A list name that
// WebShopCodeLetters does not know gives an empty table and so no code. Example: "t" in
// "document_origin" gives 55.
std::optional<int> CodeOfLetter(const std::string& list, std::string_view letter) {
  for (const auto& [code, text] : WebShopCodeLetters(list)) {
    if (text == letter) return code;
  }
  return std::nullopt;
}

// The reverse lookup. A code that the list lacks is written as an empty text, and CodeOfLetter
// then finds no code for that empty text.
std::string LetterOfCode(const std::string& list, int code) {
  for (const auto& [c, text] : WebShopCodeLetters(list)) {
    if (c == code) return text;
  }
  return {};
}

// The text form of a TIntPair: "a-b" (the separator is the first "-" after the first digit, so
// that a negative first number reads too).
std::optional<TIntPair> ParsePair(std::string_view s) {
  // Searching from position 1 skips a leading minus, so "-1-5" finds the dash at 2 and reads -1
  // and 5. On an empty text the search returns npos as well, so both checks on the next line
  // reject it.
  const size_t dash = s.find('-', 1);
  if (s.empty() || dash == std::string_view::npos) return std::nullopt;
  const std::optional<int64_t> a = platform::TryParseInt(s.substr(0, dash));
  const std::optional<int64_t> b = platform::TryParseInt(s.substr(dash + 1));
  // Each side is read as 64 bits and range-checked before the cast, so "1-3000000000" is rejected
  // instead of wrapping. A side with no digits, as in "1-" or "a-b", fails here too.
  if (!a || !b || *a < INT32_MIN || *a > INT32_MAX || *b < INT32_MIN || *b > INT32_MAX) {
    return std::nullopt;
  }
  return TIntPair{static_cast<int32_t>(*a), static_cast<int32_t>(*b)};
}

// The inverse of ParsePair: {-1, 5} is written as "-1-5", which ParsePair reads back as the same
// pair.
std::string PairText(const TIntPair& p) {
  return platform::FormatInt(p.Int1) + "-" + platform::FormatInt(p.Int2);
}

// A file or folder name as the settings hold it: trimmed and normalised ("a/./b" is "a/b"), a
// folder with a trailing "/". A relative name stays relative; the run takes it relative to the
// suite's home.
std::string NormalisedName(std::string_view value, bool folder) {
  // A blank value stays empty, so an unset folder never becomes "/" and still reads as unset.
  const std::string_view t = platform::Trim(value);
  if (t.empty()) return {};
  // lexically_normal resolves "." and ".." by text alone, without touching the disk. For example,
  // " out/./web/../webexport.xml " becomes "out/webexport.xml" once trimmed.
  std::string n = std::filesystem::path(t).lexically_normal().string();
  // Only folders get the slash: "bilder" reads as "bilder/", and "bilder/" is left as it is, so a
  // written folder reads back unchanged.
  if (folder && !n.ends_with('/')) n += '/';
  return n;
}

// A missing key takes the row's default, and a present value is normalised. The writer stores the
// held name unchanged because it was already normalised on reading, and every text passes the
// check.
SettingRule<std::string> FileName(bool folder) {
  return {folder ? "folder name" : "file name",
          [folder](std::optional<std::string_view> v, const std::string& d, std::string& m) {
            m = v ? NormalisedName(*v, folder) : d;
          },
          [](const std::string& m) { return m; }, [](std::string_view) { return true; }};
}

// A text that falls back to a name when it is empty after trimming.
SettingRule<std::string> TextOr(std::string fallback) {
  // Unlike the other rules, this one ignores the row's default. A missing key, an empty value or a
  // value of only spaces all give the fallback, and any other value is kept untrimmed.
  return {"text (empty: " + fallback + ")",
          [fallback](std::optional<std::string_view> v, const std::string&, std::string& m) {
            m = v && !platform::Trim(*v).empty() ? std::string(*v) : fallback;
          },
          [](const std::string& m) { return m; }, [](std::string_view) { return true; }};
}

// "BEMERKEXPORT": entries "kind;format" joined by "#"; an entry without two parts of one
// character each, or with an unknown kind letter, is skipped; an unknown format letter reads as
// text.
SettingRule<TBemerkungsArr> Bemerkungen() {
  // A missing key takes the row's default. A present key replaces the whole list, even when its
  // value is empty. Config2Properties tests only whether the key exists, so "BEMERKEXPORT=" also
  // keeps the older remark keys from being used.
  return {"remark list",
          [](std::optional<std::string_view> v, const TBemerkungsArr& d, TBemerkungsArr& m) {
            if (!v) {
              m = d;
              return;
            }
            m.clear();
            if (v->empty()) return;
            for (std::string_view entry : Split(*v, '#')) {
              const std::vector<std::string_view> parts = Split(entry, ';');
              // Example: "A;R#X;T#E;H#1;;#I;TT#AA;T#7;T" keeps "A;R", "E;H" and "7;T" as {1,2},
              // {2,3} and {10,1}. "1;;" is dropped for its three parts, and "I;TT" and "AA;T" for
              // a part longer than one character.
              if (parts.size() != 2 || parts[0].size() != 1 || parts[1].size() != 1) continue;
              const std::optional<int> art = CodeOfLetter("remark_kind", parts[0]);
              // An entry whose kind letter is not in "remark_kind", such as "X;T", is dropped
              // here.
              if (!art) continue;
              // An unknown format letter reads as code 1, text, so the entry is kept rather than
              // dropped.
              const int format = CodeOfLetter("text_format", parts[1]).value_or(1);
              m.push_back({static_cast<uint8_t>(*art), static_cast<uint8_t>(format)});
            }
          },
          [](const TBemerkungsArr& m) {
            // Each entry is written as kind letter, ";" and format letter, in list order. The list
            // read from "A;R#E;H#7;T" writes back the same text.
            std::string out;
            for (const TBemerkungsRec& r : m) {
              if (!out.empty()) out += '#';
              out +=
                  LetterOfCode("remark_kind", r.Art) + ";" + LetterOfCode("text_format", r.Format);
            }
            return out;
          },
          [](std::string_view) { return true; }};
}

// "EXTKUNDIDEXPORT": entries "name;a-b" joined by "#"; an entry with fewer than two parts, or
// whose key is no pair of numbers, is skipped.
SettingRule<TExtKundIDArr> ExtKundIDs() {
  // A missing key takes the row's default. A present key replaces the list, and an empty value
  // leaves it empty.
  return {"external customer ids",
          [](std::optional<std::string_view> v, const TExtKundIDArr& d, TExtKundIDArr& m) {
            if (!v) {
              m = d;
              return;
            }
            m.clear();
            if (v->empty()) return;
            for (std::string_view entry : Split(*v, '#')) {
              const std::vector<std::string_view> parts = Split(entry, ';');
              // Only the first two parts count, so "Mehr;3-4;x" keeps "Mehr" with {3,4}. "Bad" has
              // one part and "Ohne;12" has no dash, so both are skipped. "Text;a-b" fails in
              // ParsePair, while "Neg;-1-5" keeps {-1,5}.
              if (parts.size() < 2 || parts[1].find('-') == std::string_view::npos) continue;
              const std::optional<TIntPair> key = ParsePair(parts[1]);
              if (!key) continue;
              m.push_back({std::string(parts[0]), *key});
            }
          },
          [](const TExtKundIDArr& m) {
            // The name is written as held, followed by its pair: {"Shop",{1,2}} and
            // {"Markt",{3,4}} give "Shop;1-2#Markt;3-4".
            std::string out;
            for (const TExtKundIDRec& r : m) {
              if (!out.empty()) out += '#';
              out += r.Name + ";" + PairText(r.Key);
            }
            return out;
          },
          [](std::string_view) { return true; }};
}

// "EXPORTKATALOGARTIKEL": "client-catalogue" pairs joined by ";"; a value that does not parse as
// a whole leaves the selection empty.
SettingRule<std::vector<TIntPair>> Kataloge() {
  // All or nothing: one bad part rejects the whole value, including the empty part a trailing ";"
  // leaves. An empty value is a valid empty selection. The same parse serves both the reader and
  // the check passed as the rule's last function.
  auto parse = [](std::string_view v) -> std::optional<std::vector<TIntPair>> {
    std::vector<TIntPair> out;
    if (v.empty()) return out;
    for (std::string_view p : Split(v, ';')) {
      const std::optional<TIntPair> pair = ParsePair(p);
      if (!pair) return std::nullopt;
      out.push_back(*pair);
    }
    return out;
  };
  return {"catalogue list",
          [parse](std::optional<std::string_view> v, const std::vector<TIntPair>& d,
                  std::vector<TIntPair>& m) {
            if (!v) {
              m = d;
              return;
            }
            // A rejected value gives an empty selection, so "1-17;x" yields nothing rather than
            // just {1,17}.
            m = parse(*v).value_or(std::vector<TIntPair>{});
          },
          [](const std::vector<TIntPair>& m) {
            // Pairs are written in the order held, so "1-17;1-23" reads and writes back unchanged.
            std::string out;
            for (const TIntPair& p : m) {
              if (!out.empty()) out += ';';
              out += PairText(p);
            }
            return out;
          },
          [parse](std::string_view v) { return parse(v).has_value(); }};
}

// "SKUTYPEN": the names of the selected SKU types ("SKU1" to "SKU4" for types 16 to 19), each
// followed by ";"; a type is selected when its name occurs in the value.
SettingRule<std::vector<int>> SKUTypen() {
  return {"SKU types",
          [](std::optional<std::string_view> v, const std::vector<int>& d, std::vector<int>& m) {
            // A missing key takes the row's default. A present key, even an empty one, is searched
            // afresh.
            if (!v) {
              m = d;
              return;
            }
            m.clear();
            // The four types are tested in ascending order, so "SKU3;SKU1;SKU9;" gives 16 and 18
            // whatever order the names come in. "SKU9" matches no type. Names are found as
            // substrings anywhere in the value, so separators are not checked.
            for (int typ = 16; typ <= 19; ++typ) {
              if (v->find("SKU" + std::to_string(typ - 15)) != std::string_view::npos) {
                m.push_back(typ);
              }
            }
          },
          [](const std::vector<int>& m) {
            std::string out;
            // Each selected type is written as its name followed by ";": 16 and 19 give
            // "SKU1;SKU4;".
            for (int typ : m) out += "SKU" + std::to_string(typ - 15) + ";";
            return out;
          },
          [](std::string_view) { return true; }};
}

// "EXPORTBELEGH…": the document origin whose code letter the value is; other values are skipped.
framework::ListRule<int> Herkuenfte() {
  // An unknown letter would read as 0, but the two checks reject it; in the tests, "AB" and "u"
  // never reach the list. Origins are "1" to "9" for 1 to 9, "A" to "Z" for 10 to 35, and "a" to
  // "t" for 36 to 55.
  return {"document origins",
          framework::SettingKeys::kPrefix,
          [](std::string_view v) { return CodeOfLetter("document_origin", v).value_or(0); },
          [](const int& origin) { return LetterOfCode("document_origin", origin); },
          [](std::string_view v) { return CodeOfLetter("document_origin", v).has_value(); },
          [](std::string_view v) { return CodeOfLetter("document_origin", v).has_value(); }};
}

// Copies a code list into the plain vector that the Codes rules take. An unknown list name gives
// an empty table.
std::vector<std::pair<int, std::string>> Table(const std::string& list) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& e : WebShopCodeLetters(list)) out.push_back(e);
  return out;
}

}  // namespace

const std::vector<std::pair<int, std::string>>& WebShopCodeLetters(const std::string& list) {
  // The tables are built on the first call and kept for the rest of the run, so returned
  // references stay valid. Remark kinds 4 to 10 are the digits "1" to "7". The document-origin
  // letters give "B" as 11 and "t" as 55.
  static const std::map<std::string, std::vector<std::pair<int, std::string>>> tables = [] {
    std::map<std::string, std::vector<std::pair<int, std::string>>> t;
    t["export_scope"] = {{0, "A"}, {1, "G"}, {2, "E"}};
    t["export_kind"] = {{1, "V"}, {2, "D"}};
    t["text_format"] = {{1, "T"}, {2, "R"}, {3, "H"}};
    auto& remark = t["remark_kind"];
    remark = {{1, "A"}, {2, "E"}, {3, "I"}};
    for (int i = 1; i <= 7; ++i) remark.emplace_back(3 + i, std::to_string(i));
    auto& origin = t["document_origin"];
    for (int i = 1; i <= 9; ++i) origin.emplace_back(i, std::to_string(i));
    for (int i = 0; i < 26; ++i) origin.emplace_back(10 + i, std::string(1, char('A' + i)));
    for (int i = 0; i < 20; ++i) origin.emplace_back(36 + i, std::string(1, char('a' + i)));
    return t;
  }();
  // An unknown list name returns this empty vector, so a lookup in it finds nothing rather than
  // failing.
  static const std::vector<std::pair<int, std::string>> none;
  auto it = tables.find(list);
  return it == tables.end() ? none : it->second;
}

// The rows run in the order in which Write emits the keys; the round-trip test compares that order
// line by line. Rows marked ReadOnly are read but never written, so the older remark keys
// disappear on the next save.
const framework::SettingsBinding<TWebShopEinstellungen>& TWebShop::Einstellungen() {
  using namespace framework::settings;
  using E = TWebShopEinstellungen;
  // Built once on first use; every later call, for every TWebShop, returns the same binding.
  static const auto b =
      framework::SettingsBinding<E>()
          // An unknown scope letter names no scope: the run then lists no article.
          .Row("EXPORTUMFANG", &E::FWebExportUmfang,
               Codes<int>("export scope", Table("export_scope"), -1, "?"), kUmfangArtikelgruppen)
          .Row("AGRSELKIND", &E::FArtikelgruppenKind,
               Codes<int>("group combination",
                          {{kAuswahlOder, "O"}, {kAuswahlAlle, "A"}, {kAuswahlKeine, "N"}},
                          kAuswahlAlle),
               kAuswahlAlle)
          .List("AGRGRP", &E::FArtikelgruppen, PrefixList())
          .Row("EXPORTARTIKELDATA", &E::FExportArtikelData, NotN(), true)
          .Row("EXPORTBELEGDATA", &E::FExportBelegData, IsJ(), false)
          .List("EXPORTBELEGH", &E::FExportBelegHerkuenfte, Herkuenfte())
          .Row("PICSLOGOSFIRST", &E::FBilderULogosZuerst, IsJ(), false)
          .Row("EXPORTPICS", &E::FExportPics, IsJ(), false)
          .Row("EXPORTPISI", &E::FExportPicsSimple, IsJ(), false)
          .Row("EXPORTPIATTR", &E::FExportPicsAttributes, IsJ(), false)
          .Row("EXPORTBEST", &E::FExportBest, IsJ(), false)
          .Row("EXPORTAVIS", &E::FExportAvis, NotN(), true)
          .Row("EXPORTFILBEST", &E::FExportFilBest, IsJ(), false)
          .Row("EXPFILBESTALL", &E::FExportFilBest_AlleTypen, IsJ(), false)
          .Row("EXPORTDI", &E::FExportDI, IsJ(), false)
          .Row("EXPORTWE", &E::FExportWE, IsJ(), false)
          .Row("EXPORTARTGRU", &E::FExportArtGru, IsJ(), false)
          .Row("EXPORTALTARTNR", &E::FExportAlternativeArtNrn, IsJ(), false)
          .Row("EXPORTEIGENEETIK", &E::FExportEigeneEtiketten, IsJ(), false)
          .Row("EXPORTWEANZTAGE", &E::FExportWEAnzTage, Integer<int>(), 0)
          .Row("PROZBESTANDEXPORT", &E::FProzBestandExport, Integer<int>(), 0)
          .Row("EXPORTARTIKELVORLAGEN", &E::FExportArtikelvorlagen, IsJ(), false)
          .Row("MINBEST", &E::FMindestbest, Integer<int>(), 0)
          .Row("MINBESTGROESSE", &E::FMindestbestGroesse, Integer<int>(), 0)
          .Row("DIMEINCLUDE", &E::FDIMeInclude, IsJ(), false)
          .Row("DIMEGRINCLUDE", &E::FDIMeGrInclude, IsJ(), false)
          .Row("LIEFBESTMINUS", &E::FLiefVerfBestMinus, Integer<int>(), 0)
          .Row("EXPLIEFVERFSTD", &E::FExportLiefVerfxStunden, Integer<int>(), 0)
          .Row("EXPORTLIEFBEST", &E::FLiefVerfBestCheck, IsJ(), false)
          .Row("LIEFBESTALSFIL", &E::FLiefBestAlsFil, JN(), false)
          .Row("LIEFBESTFILNR", &E::FLiefBestFilNr, Integer<int>(), 0)
          .Row("BESTZUSFIL", &E::FBestZusFil, Int16(), int16_t{0})
          .List("BESTFILS", &E::FBestFils, IntegerList<int16_t>(1, INT16_MAX))
          .List("PREISFILS", &E::FPreisFils, IntegerList<int16_t>(1, INT16_MAX))
          .List("ARTVERWTYP", &E::FArtVerwTypen, PrefixList())
          .List("ALTWGS", &E::FAltWGS, PrefixList())
          .Row("EXPFILENAME", &E::FExpFilename, FileName(false), std::string())
          .Row("EXPPICDIR", &E::FExpPicDir, FileName(true), std::string())
          .Row("FTPPICCNCT", &E::FFTPPicCnct, Text(), std::string())
          .Row("CLEARPICDIR", &E::FClearPicDir, IsJ(), false)
          .Row("CODIERUNG", &E::FCodierung, Text(), std::string())
          .Row("SECUREUPLOAD", &E::FSecureUpload, IsJ(), false)
          .Row(
              "EXPMEDIUM", &E::FExpMedium,
              Codes<int>("medium",
                         {{kMediumVerzeichnis, "DISC"}, {kMediumFTP, "FTP"}, {kMediumMail, "MAIL"}},
                         kMediumVerzeichnis),
              kMediumVerzeichnis)
          .Row("FTPFILENAME", &E::FFTPFileName, TextOr("webexport.xml"), std::string())
          .Row("FTPFILECNCT", &E::FFTPFileCnct, Text(), std::string())
          .Row("MAILADRESSE", &E::FMailAdressen, Text(), std::string())
          .Row("MAILDATEINAME", &E::FMailDateiName, Text(), std::string())
          .Row("MAILACCOUNTEXPORT", &E::FMailAccountExport, Text(), std::string())
          .Row("MAILAFTERUPLOAD", &E::FMailNachFTPUpload, IsJ(), false)
          .Row("MAILACCOUNT", &E::FMailAccount, Text(), std::string())
          .Row("MERKMALBEZ", &E::FMerkmalBez, Integer<int>(), 0)
          .Row("MERKMALFARB", &E::FMerkmalFarb, Integer<int>(), 0)
          .Row("BEMERKEXPORT", &E::FBemerkExport, Bemerkungen(), TBemerkungsArr{})
          // The older keys of the remark list, read when "BEMERKEXPORT" is missing.
          .Row("BEMERKEXTEXPORT", &E::FAltBemerkExtExport, IsJ(), false)
          .ReadOnly()
          .Row("INTTEXTEXPORT", &E::FAltIntTextExport, IsJ(), false)
          .ReadOnly()
          .Row("RTFCOMMENTS", &E::FAltRTFComments, IsJ(), false)
          .ReadOnly()
          .Row("RTFBEMERKEXT", &E::FAltRTFBemerkExt, IsJ(), false)
          .ReadOnly()
          .Row("RTFINTTEXT", &E::FAltRTFIntText, IsJ(), false)
          .ReadOnly()
          .Row("PARAMS", &E::FParams, Text(), std::string())
          .Row("PREISFIL", &E::FPreisFiliale, Integer<int>(), 0)
          .Row("LOGSCHREIBEN", &E::FLogFileSchreiben, IsJ(), false)
          .Row("DIFEXPBUCHUN", &E::FDifferenzenBuchungen, NotN(), true)
          .Row("UPCISEAN", &E::FUPCisEAN, IsJ(), false)
          .Row("EAN13", &E::FEANUPC13, JN(), false)
          .Row("EXPORTART", &E::FWebExportArt, Codes<int>("export kind", Table("export_kind"), 0),
               0)
          .Row("EXPORTHERSTINFOS", &E::FExportHerstInfos, JN(), false)
          .Row("EXPORTHERSTBEM", &E::FExportHerstBem, JN(), false)
          .Row("EXPORTHERSTBEMFORMAT", &E::FExportHerstBemFormat,
               Codes<int>("text format", Table("text_format"), 1), 1)
          .Row("EXPORTHERSTLOGOS", &E::FExportHerstLogos, JN(), false)
          .Row("EXPORTHERSTMARKEN", &E::FExportHerstMarken, JN(), false)
          .Row("EXPORTHERSTMARKENBEMFORMAT", &E::FExportHerstMarkenBemFormat,
               Codes<int>("text format", Table("text_format"), 1), 1)
          .Row("EXPORTLOGODIR", &E::FExpLogoDir, FileName(true), std::string())
          .Row("CLEARLOGODIR", &E::FClearLogoDir, JN(), false)
          .Row("FTPLOGOCNCT", &E::FFTPLogoCnct, Text(), std::string())
          .Row("XSDVALIDIERUNG", &E::FXSDValidierung, JN(), false)
          .Row("EXPORTBELEGEXPMEDIUM", &E::FExportBelegExpMedium,
               Codes<int>("medium", {{kMediumVerzeichnis, "DISC"}, {kMediumFTP, "FTP"}},
                          kMediumVerzeichnis),
               kMediumVerzeichnis)
          .Row("EXPORTBELEGFILENAME", &E::FExportBelegFilename, FileName(false), std::string())
          .Row("EXPORTBELEGFTPFILENAME", &E::FExportBelegFTPFileName, TextOr("webbelegexport.xml"),
               std::string())
          .Row("EXPORTBELEGFTPFILECNCT", &E::FExportBelegFTPFileCnct, Text(), std::string())
          .Row("EXPORTBELEGANZTAGE", &E::FExportBelegAnzTage, Integer<int>(), 0)
          .Row("EXPORTBELEGKUNDID", &E::FExportBelegVELAKundID, JN(), false)
          .Row("EXPORTBELEGEXTKUNDID", &E::FExportBelegExtKundID, JN(), false)
          .Row("EXTKUNDIDEXPORT", &E::FExportBelegExtKundIDArr, ExtKundIDs(), TExtKundIDArr{})
          .Row("EXPORTBELEGPLATINFKZ", &E::FExportBelegPlattformInfKZ, JN(), false)
          .Row("EXPORTKATALOGARTIKEL", &E::FKataloge_Selektiert, Kataloge(),
               std::vector<TIntPair>{})
          .Row("IMPORTVOREXPORT", &E::FImpVorExp, JN(), false)
          .Row("IMPVOREXPPROFIL", &E::FImpVorExp_Profil, Text(), std::string())
          .Row("ALTGG", &E::FAltGG, JN(), false)
          .Row("EKPREISE", &E::FEKPreiseExportieren, JN(), false)
          .Row("ZIPARCHIVERSTELLEN", &E::FZIPArchivErstellen, JN(), false)
          .Row("ZEITSTEMPELINDATEI", &E::FZeitstempelImDateinamen, JN(), false)
          .Row("BMHAENDLERARTNR", &E::FBMHaendlerArtNr, JN(), false)
          .List("EXPORTFREMDETIKETTEN", &E::FFremdEtiketten, PrefixList())
          .Row("SKUTYPEN", &E::FSKUTypen, SKUTypen(), std::vector<int>{})
          // Our guard against mass deletion, after the keys every configuration has.
          .Row("LOESCHGRENZE", &E::FLoeschgrenze, Integer<int>(0, 100), 25);
  return b;
}

void TWebShop::Config2Properties() {
  Guarded("TWebShop.Config2Properties", [&] {
    // Reading replaces every bound field from strConfig. The steps below then apply what the rows
    // alone cannot, and they must run in this order.
    Einstellungen().Read(*this, strConfig);
    // Only the key's absence counts. Without the key, the list is rebuilt from the older keys: the
    // article remark always, and the external remark and internal text when switched on. Each
    // takes format 2, RTF, when its RTF key is yes, and 1, text, otherwise. An empty configuration
    // gives {1,1}, and BEMERKEXTEXPORT=J with RTFBEMERKEXT=N adds {2,1}.
    if (!strConfig.Has("BEMERKEXPORT")) {
      // A configuration of an older version: its remark switches and formats.
      auto format = [](bool rtf) { return static_cast<uint8_t>(rtf ? 2 : 1); };
      FBemerkExport = {{1, format(FAltRTFComments)}};
      if (FAltBemerkExtExport) FBemerkExport.push_back({2, format(FAltRTFBemerkExt)});
      if (FAltIntTextExport) FBemerkExport.push_back({3, format(FAltRTFIntText)});
    }
    // Origins arrive in line order. Sorting and dropping duplicates turns "B", "1", "t", "1" into
    // 1, 11, 55, so the list is ascending when written, too.
    std::sort(FExportBelegHerkuenfte.begin(), FExportBelegHerkuenfte.end());
    FExportBelegHerkuenfte.erase(
        std::unique(FExportBelegHerkuenfte.begin(), FExportBelegHerkuenfte.end()),
        FExportBelegHerkuenfte.end());
    // What the settings make impossible is switched off.
    if (FBestFils.empty()) FExportBest = false;
    // This runs after the store check above, so stock switched off for want of stores also clears
    // advised and store stock. An empty configuration therefore reads FExportAvis as false,
    // despite its default of true.
    if (!FExportBest) {
      FExportAvis = false;
      FExportFilBest = false;
    }
    // Both values are trimmed here because FFTPPicCnct is read as raw text and may hold only
    // spaces; EXPPICDIR is already trimmed and normalised on reading.
    if (platform::Trim(FExpPicDir).empty() && platform::Trim(FFTPPicCnct).empty()) {
      FExportPics = false;
    }
  });
}

void TWebShop::Properties2Config() {
  // Writes every row not marked ReadOnly into strConfig, in table order. A saved configuration
  // therefore holds BEMERKEXPORT but never the older remark keys.
  Guarded("TWebShop.Properties2Config", [&] { Einstellungen().Write(*this, strConfig); });
}

void TWebShop::Config_Load(std::string_view config_name) {
  // The base fills strConfig first, so Config2Properties reads the newly loaded configuration
  // rather than the previous one.
  TVODOveerator::Config_Load(config_name);
  Config2Properties();
}

void TWebShop::Config_Load_Dialog() {
  // The same order as in Config_Load: the fields are derived again once the base has loaded.
  TVODOveerator::Config_Load_Dialog();
  Config2Properties();
}

void TWebShop::Config_Save(std::string_view config_name) {
  // The fields are written into strConfig before the base saves it. When FPropertiesAlreadySaved
  // is set, this step is skipped and strConfig is saved as it stands.
  if (!FPropertiesAlreadySaved) Properties2Config();
  TVODOveerator::Config_Save(config_name);
}

void TWebShop::Config_Save_Dialog() {
  // The same rule as in Config_Save applies before the dialog save.
  if (!FPropertiesAlreadySaved) Properties2Config();
  TVODOveerator::Config_Save_Dialog();
}

}  // namespace vela::generators
