// The buffer an article (or a document) is written into before it reaches the document: records
// "S" (start of an element), "E" (end of an element) and "W" (an element with a value). The
// buffer's text is what the difference export hashes; only an item whose hash differs from its
// booking is moved into the document (WebShopDelta.cpp).
//
//   TVRList puffer;
//   puffer.SchreibeXMLTagStart("item");
//   puffer.SchreibeXMLTagWert("number", "1002");
//   puffer.SchreibeXMLTagEnde("item");
//   std::string text;
//   VRList_in_String_Konvertieren(puffer, text);   // "Sitem\t0:\nWnumber\t4:1002\nEitem\t0:\n"
//
// The text of a record is its kind, its element name, TAB, the byte length of its value in
// decimal, ":", the value (UTF-8) and LF; "S" and "E" records have the empty value. The length
// prefix keeps any value from forging a record boundary. The records are reused from item to
// item, so a long run allocates only while items grow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vela::generators {

struct TVRSatz {
  char Art = 'W';  // 'S', 'E' or 'W'
  std::string Name;
  std::string Wert;
};

class TVRList {
 public:
  void Clear() {
    count_ = 0;
    ersetzt_ = 0;
  }
  bool Empty() const { return count_ == 0; }
  size_t Count() const { return count_; }
  const TVRSatz& operator[](size_t i) const { return saetze_[i]; }

  void SchreibeXMLTagStart(std::string_view name) { Append('S', name, {}); }
  void SchreibeXMLTagEnde(std::string_view name) { Append('E', name, {}); }
  // A value element. A character that XML forbids is replaced by "?" here, so that the hash
  // covers what is sent; Ersetzt() counts them.
  void SchreibeXMLTagWert(std::string_view name, std::string_view value);
  // Characters replaced since Clear().
  size_t Ersetzt() const { return ersetzt_; }
  // Appends a record as it is (no check of its kind).
  TVRSatz& Append(char art, std::string_view name, std::string_view value);

 private:
  std::vector<TVRSatz> saetze_;
  size_t count_ = 0;
  size_t ersetzt_ = 0;
};

// The buffer's text (see above), into out.
void VRList_in_String_Konvertieren(const TVRList& puffer, std::string& out);

}  // namespace vela::generators
