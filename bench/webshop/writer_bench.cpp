// The writer benchmark's product side: replays an element stream (stream_record.c) the way the
// web-shop export writes its document. Records outside the items go straight to the writer; each
// item is collected in the article buffer, its text formed and hashed, the hash compared with a
// booking held in memory, and the buffer moved into platform::XmlWriter. Every booking differs,
// so every item is written, as in a full export. Prints the seconds the replay took.
//
//   webshop_writer_bench STREAM OUTPUT ENCODING
#include <chrono>
#include <cstdio>
#include <string>

#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopBuffer.h"
#include "platform/Digest.h"
#include "platform/XmlWriter.h"

extern "C" {
#include "bench/webshop/stream.h"
}

namespace {

using vela::generators::TExportierteArtikel;
using vela::generators::TVRList;

void Umschaufeln(const TVRList& puffer, vela::platform::XmlWriter& w) {
  for (size_t i = 0; i < puffer.Count(); ++i) {
    const auto& s = puffer[i];
    if (s.Art == 'S') {
      w.StartElement(s.Name);
    } else if (s.Art == 'E') {
      w.EndElement();
    } else {
      w.WriteElement(s.Name, s.Wert);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: webshop_writer_bench STREAM OUTPUT ENCODING\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  const auto anfang = std::chrono::steady_clock::now();
  vela::platform::XmlWriter w;
  w.Open(argv[2], argv[3]);
  w.StartDocument();
  vela::platform::Digest md5(vela::platform::Digest::Algorithm::kMd5);
  TExportierteArtikel gebucht;
  TVRList puffer;
  std::string text, gebuchter_hash;
  StreamRecord rec{};
  int tiefe = 0, item_tiefe = 0;
  int64_t items = 0;
  int rc;
  while ((rc = StreamNext(in, &rec)) == 1) {
    const std::string_view name(rec.name);
    if (item_tiefe == 0 && rec.kind == 'S' && name == "item") item_tiefe = tiefe + 1;
    if (item_tiefe == 0) {
      if (rec.kind == 'S') {
        w.StartElement(name);
        ++tiefe;
      } else if (rec.kind == 'E') {
        w.EndElement();
        --tiefe;
      } else {
        w.WriteElement(name, std::string_view(rec.value, rec.value_len));
      }
      continue;
    }
    if (rec.kind == 'S') {
      puffer.SchreibeXMLTagStart(name);
      ++tiefe;
    } else if (rec.kind == 'E') {
      puffer.SchreibeXMLTagEnde(name);
      if (--tiefe + 1 == item_tiefe) {
        // The item is complete: its digest against the booking, then into the document.
        VRList_in_String_Konvertieren(puffer, text);
        md5.Reset();
        md5.Update(text);
        const std::string hash = vela::platform::Digest::Hex(md5.Final());
        // The bookings are held in memory, one per item, each with a hash of its own (the run
        // reads them at its start; here each is added as its item comes).
        gebucht.Add(items, std::string(32, 'f'), std::to_string(items));
        const auto* a = gebucht.Find(items);
        gebuchter_hash.assign(a->Hash.data(), a->Hash.size());
        if (gebuchter_hash != hash) Umschaufeln(puffer, w);
        puffer.Clear();
        item_tiefe = 0;
        ++items;
      }
    } else {
      puffer.SchreibeXMLTagWert(name, std::string_view(rec.value, rec.value_len));
    }
  }
  if (rc != 0) {
    std::fprintf(stderr, "damaged stream %s\n", argv[1]);
    return 1;
  }
  w.EndDocument();
  w.Save();
  const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - anfang;
  std::printf("writer: %lld items, %.3f s\n", static_cast<long long>(items), dauer.count());
  std::fclose(in);
  return 0;
}
