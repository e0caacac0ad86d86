// The fixed-layout record writer: text records of fields with declared widths, each value
// left-aligned, filled with blanks and cut at its width, followed by a record end. Output is in
// the suite's 8-bit code page (Windows-1252).
//
// The file is written through a host::SafeFile (host/SafeFile.h): under a temporary name in its
// folder, synced and renamed into place by Close(), so a receiver never sees a half-written file
// and an old file of that name stays until then; a writer destroyed while open discards its work.
// Failures are reported as false with LastError(), never raised.
//
//   RecordWriter w;
//   w.SetFields({"FIL=4", "ORT=40"});
//   w.SetFileName(folder / "filstamm.mde");
//   w.SetRecordEnd("[CrLf]");
//   if (w.Open() && w.WriteRecord({"0001", "Hamburg"})) w.Close();
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/SafeFile.h"

namespace vela::platform {

struct FieldDef {
  std::string name;
  size_t width = 0;
};

class RecordWriter {
 public:
  // Writes through host::CurrentFiles(), or through files.
  RecordWriter() = default;
  explicit RecordWriter(host::Files& files) : files_(&files) {}
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Back to no fields, no file name, no record end; an open file is discarded.
  void Reset();
  // Field definitions as "NAME=WIDTH" lines. Raises std::invalid_argument on a malformed line.
  void SetFields(const std::vector<std::string>& lines);
  const std::vector<FieldDef>& Fields() const { return fields_; }
  void SetFileName(std::filesystem::path path) { path_ = std::move(path); }
  const std::filesystem::path& FileName() const { return path_; }
  // "[CrLf]", "[Cr]", "[Lf]" or literal text written after every record.
  void SetRecordEnd(std::string_view end);

  // Creates the temporary file. False (with LastError) when it cannot be created.
  bool Open();
  bool IsOpen() const { return file_ != nullptr; }
  // One record: exactly one value per field, in field order. False on a write failure or a wrong
  // number of values; the record is then not written.
  bool WriteRecord(const std::vector<std::string>& values);
  // Raw bytes, as they are (no encoding).
  bool WriteRaw(std::string_view bytes);
  bool Flush();
  // Writes what is buffered, syncs, and renames the file into place (replacing an old one).
  // After a failed write the file is discarded instead and Close returns false; so it is when
  // any step of putting it in place fails.
  bool Close();
  // Drops the temporary file without touching the target.
  void Discard();

  const std::string& LastError() const { return error_; }
  // Whether a write lost data (a full disk, say): the open file can no longer be completed.
  bool Broken() const { return IsOpen() && failed_; }
  // Characters the code page could not hold since the last Open (written as '?').
  size_t ReplacedCharacters() const { return replaced_; }
  size_t RecordsWritten() const { return records_; }

 private:
  bool Fail(const std::string& what);
  // A write that lost data: the file can no longer be completed.
  bool FailWrite(const std::string& what);
  bool WriteBuffer();

  host::Files* files_ = nullptr;
  std::vector<FieldDef> fields_;
  std::filesystem::path path_;
  std::string record_end_;
  std::string buffer_;
  std::string error_;
  std::unique_ptr<host::SafeFile> file_;
  bool failed_ = false;
  size_t replaced_ = 0;
  size_t records_ = 0;
};

}  // namespace vela::platform
