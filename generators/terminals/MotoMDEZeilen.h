// The lines of the tagged terminal file and the writer that appends them to it.
//
// A line is a six-character tag followed by fixed-width fields and CR LF. Every field is
// converted to the suite's 8-bit code page (Windows-1252), cut at its width and filled with
// blanks; carriage returns and line feeds inside a value are dropped, since each one would end
// the terminal's record.
//
//   TMotoZeile z("#FIL_#");
//   z.Zahl(1, 4).Text("Filiale Düsseldorf", 40);
//   TAnhaengeDatei f;
//   f.Anlegen(folder / "motomde.mde");   // a temporary file beside it
//   f.Zeile(z);
//   f.Schliessen();                      // end of a section
//   f.Uebernehmen();                     // raises when the file could not be put in place
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "host/SafeFile.h"

namespace vela::generators {

class TMotoZeile {
 public:
  explicit TMotoZeile(std::string_view tag);

  // A text field of the given width.
  TMotoZeile& Text(std::string_view utf8, size_t width);
  // A number with leading zeros to `digits` ("%.4d"), then cut and filled to the width.
  TMotoZeile& Zahl(int64_t value, int digits, size_t width);
  TMotoZeile& Zahl(int64_t value, int width) { return Zahl(value, width, width); }
  // A field of variable length, as it is (ASCII such as Base64).
  TMotoZeile& Rest(std::string_view ascii);

  // The encoded line without its end.
  const std::string& Bytes() const { return bytes_; }
  // Characters the code page could not hold (written as '?').
  size_t Ersetzt() const { return replaced_; }

 private:
  std::string bytes_;
  size_t replaced_ = 0;
};

// The tagged file while a run writes it: a host::SafeFile (host/SafeFile.h) beside the final
// name, written section by section through a buffer of 4096 bytes and put in place by
// Uebernehmen, so the final name only ever holds a complete file. Failures raise
// host::FileError; after one the file is discarded and Fehlerhaft() stays true until
// Zuruecksetzen(), so the run can tell that the file lacks data even when the section that
// failed went on.
class TAnhaengeDatei {
 public:
  static constexpr size_t kPuffer = 4096;

  TAnhaengeDatei() = default;
  ~TAnhaengeDatei();
  TAnhaengeDatei(const TAnhaengeDatei&) = delete;
  TAnhaengeDatei& operator=(const TAnhaengeDatei&) = delete;

  // Starts the file for target: its temporary file, empty. target is untouched until
  // Uebernehmen. Writes through host::CurrentFiles().
  void Anlegen(const std::filesystem::path& target);
  bool IsOpen() const { return datei_ != nullptr; }
  // Writes the line and CR LF.
  void Zeile(const TMotoZeile& zeile);
  // Writes what is buffered: the end of a section.
  void Schliessen();
  // Puts the file in place under its target name.
  void Uebernehmen();
  // Removes the temporary file (never raises); false when closing or removing it failed.
  bool Verwerfen() noexcept;

  bool Fehlerhaft() const { return fehler_; }
  void Zuruecksetzen() { fehler_ = false; }
  // The temporary file of the last Anlegen (it exists while IsOpen()).
  const std::filesystem::path& TempPfad() const { return temp_; }

 private:
  template <class F>
  void Schreibe(F&& f);

  std::unique_ptr<host::SafeFile> datei_;
  std::filesystem::path temp_;
  bool fehler_ = false;
};

}  // namespace vela::generators
