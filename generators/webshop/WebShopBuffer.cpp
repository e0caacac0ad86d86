#include "generators/webshop/WebShopBuffer.h"

#include <charconv>
#include <cstring>

#include "platform/Text.h"
#include "platform/XmlWriter.h"

namespace vela::generators {

TVRSatz& TVRList::Append(char art, std::string_view name, std::string_view value) {
  if (count_ == saetze_.size()) saetze_.emplace_back();
  TVRSatz& s = saetze_[count_++];
  s.Art = art;
  s.Name.assign(name);
  s.Wert.assign(value);
  return s;
}

void TVRList::SchreibeXMLTagWert(std::string_view name, std::string_view value) {
  TVRSatz& s = Append('W', name, value);
  ersetzt_ += platform::XmlSafeText(s.Wert);
}

void VRList_in_String_Konvertieren(const TVRList& puffer, std::string& out) {
  // Sized once, then written in place: the text is formed for every article of every run, and
  // appending piece by piece costs about as much as hashing it.
  size_t groesse = 0;
  for (size_t i = 0; i < puffer.Count(); ++i) {
    const TVRSatz& s = puffer[i];
    groesse += s.Name.size() + s.Wert.size() + 4 + 20;  // kind, TAB, ':', LF, at most 20 digits
  }
  out.resize(groesse);
  char* p = out.data();
  char* const ende = p + groesse;
  for (size_t i = 0; i < puffer.Count(); ++i) {
    const TVRSatz& s = puffer[i];
    *p++ = s.Art;
    std::memcpy(p, s.Name.data(), s.Name.size());
    p += s.Name.size();
    *p++ = '\t';
    p = std::to_chars(p, ende, s.Wert.size()).ptr;
    *p++ = ':';
    std::memcpy(p, s.Wert.data(), s.Wert.size());
    p += s.Wert.size();
    *p++ = '\n';
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

}  // namespace vela::generators
