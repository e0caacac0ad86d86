#include "generators/webshop/WebShopBuffer.h"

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
  out.clear();
  for (size_t i = 0; i < puffer.Count(); ++i) {
    const TVRSatz& s = puffer[i];
    out += s.Art;
    out += s.Name;
    out += '\t';
    platform::AppendInt(out, static_cast<int64_t>(s.Wert.size()));
    out += ':';
    out += s.Wert;
    out += '\n';
  }
}

}  // namespace vela::generators
