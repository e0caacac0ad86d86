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
//   f.Oeffnen(folder / "motomde.tmp");   // appends; the file must exist
//   f.Zeile(z);
//   f.Schliessen();                      // raises when the data could not be written
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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

// Appends lines to an existing file through a buffer of 4096 bytes. Failures raise
// std::system_error; after one, Fehlerhaft() stays true until Zuruecksetzen(), so the run can
// tell that the file lacks data even when the section that failed went on.
class TAnhaengeDatei {
 public:
  static constexpr size_t kPuffer = 4096;

  TAnhaengeDatei() = default;
  ~TAnhaengeDatei();
  TAnhaengeDatei(const TAnhaengeDatei&) = delete;
  TAnhaengeDatei& operator=(const TAnhaengeDatei&) = delete;

  // Creates the file empty (replacing one that is there).
  void Anlegen(const std::filesystem::path& path);
  void Oeffnen(const std::filesystem::path& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Writes the line and CR LF.
  void Zeile(const TMotoZeile& zeile);
  // Writes the buffer and closes the file.
  void Schliessen();
  // Closes without writing what is buffered (never raises).
  void Verwerfen() noexcept;

  bool Fehlerhaft() const { return fehler_; }
  void Zuruecksetzen() { fehler_ = false; }

  // Forces a file's data, or a folder's entries, to the disk.
  static void Synchronisieren(const std::filesystem::path& path);

 private:
  void Leeren();
  [[noreturn]] void Fehler(const std::string& what, int err);

  std::filesystem::path path_;
  std::string puffer_;
  int fd_ = -1;
  bool fehler_ = false;
};

}  // namespace vela::generators
