// Test support: answers of the association's service written by hand, around rows given as XML
// text, either as the service sends them (prefixes "soap:" and "diffgr:") or as the import stores
// them (without).
#pragma once

#include <cstdint>
#include <string>

namespace vela::testing {

inline std::string RimAntwort(const std::string& operation, const std::string& rows, bool raw) {
  const std::string s = raw ? "soap:" : "", d = raw ? "diffgr:" : "";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + s +
         "Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\"><" +
         s + "Body><" + operation + "Response xmlns=\"urn:rim\"><" + operation + "Result><" + d +
         "diffgram><DocumentElement xmlns=\"\">" + rows + "</DocumentElement></" + d +
         "diffgram></" + operation + "Result></" + operation + "Response></" + s + "Body></" + s +
         "Envelope>";
}

inline std::string Kategorien(const std::string& rows, bool raw) {
  return RimAntwort("GetCategories", rows, raw);
}

inline std::string Marken(const std::string& rows, bool raw) {
  return RimAntwort("GetBrands", rows, raw);
}

// One category row; a parent of -1 leaves catParentID empty, as the service does at the top.
inline std::string Kategorie(int32_t level, int32_t id, int32_t parent, const std::string& name) {
  return "<GetCategoriesList diffgr:id=\"c" + std::to_string(id) + "\"><level>" +
         std::to_string(level) + "</level><catID>" + std::to_string(id) + "</catID><catParentID>" +
         (parent == -1 ? std::string() : std::to_string(parent)) + "</catParentID><catNameDE>" +
         name + "</catNameDE><catPublic>true</catPublic></GetCategoriesList>";
}

inline std::string Marke(int32_t id, const std::string& name, const std::string& info) {
  return "<GetBrands><linID>" + std::to_string(id) + "</linID><linBrand>" + name +
         "</linBrand><linInfoDE>" + info + "</linInfoDE><LogoURL>https://logo.invalid/" +
         std::to_string(id) + "</LogoURL></GetBrands>";
}

}  // namespace vela::testing
