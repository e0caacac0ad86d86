/*
 * Formats records into an in-memory buffer of fixed-width Windows-1252 fields and hands the buffer
 * to a SafeFile in blocks, and Close writes the rest and commits. Open resets the counters and the
 * error. A failed write sets failed_, after which WriteRecord, WriteRaw and Flush each return
 * false with that same error, and Close discards the file instead of committing it. Errors are
 * stored through Fail and returned as false.
 */
#include "platform/RecordWriter.h"

#include <stdexcept>

#include "platform/Text.h"

namespace vela::platform {

namespace {
// Flush threshold: once the buffer holds 65536 bytes or more after a record or a raw write, it
// goes to the file.
constexpr size_t kBufferSize = 1 << 16;
}

RecordWriter::~RecordWriter() {
  Discard();
}

void RecordWriter::Reset() {
  Discard();
  fields_.clear();
  path_.clear();
  record_end_.clear();
  error_.clear();
}

void RecordWriter::SetFields(const std::vector<std::string>& lines) {
  std::vector<FieldDef> fields;
  for (const auto& line : lines) {
    auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0)
      throw std::invalid_argument("field definition without name=width: " + line);
    const int64_t width = ParseInt(std::string_view(line).substr(eq + 1), 0);
    if (width < 1 || width > 65535)
      throw std::invalid_argument("field width must be a number from 1 to 65535: " + line);
    fields.push_back({line.substr(0, eq), static_cast<size_t>(width)});
  }
  // The fields are replaced only after every line has passed, so a bad line leaves the previous
  // definitions in place.
  fields_ = std::move(fields);
}

void RecordWriter::SetRecordEnd(std::string_view end) {
  if (end == "[CrLf]") {
    record_end_ = "\r\n";
  } else if (end == "[Cr]") {
    record_end_ = "\r";
  } else if (end == "[Lf]") {
    record_end_ = "\n";
  } else {
    // Any other text, bracketed or not, is written as given.
    record_end_ = std::string(end);
  }
}

bool RecordWriter::Fail(const std::string& what) {
  error_ = what;
  return false;
}

bool RecordWriter::FailWrite(const std::string& what) {
  failed_ = true;
  return Fail(what);
}

bool RecordWriter::Open() {
  if (IsOpen()) return true;
  error_.clear();
  replaced_ = 0;
  records_ = 0;
  if (path_.empty()) return Fail("no file name");
  try {
    file_ = std::make_unique<host::SafeFile>(files_ ? *files_ : host::CurrentFiles(), path_);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  failed_ = false;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

// The record buffer goes to the file in blocks; the SafeFile writes them through at once.
bool RecordWriter::WriteBuffer() {
  try {
    file_->Write(buffer_);
    file_->Flush();
  } catch (const std::exception& e) {
    // The block is dropped even on failure, because failed_ stops the file from ever being
    // completed.
    buffer_.clear();
    return FailWrite(e.what());
  }
  buffer_.clear();
  return true;
}

bool RecordWriter::WriteRecord(const std::vector<std::string>& values) {
  if (!IsOpen()) return Fail("file not open");
  // Repeats the error that broke the file, and nothing more is buffered.
  if (failed_) return Fail(error_);
  if (values.size() != fields_.size()) {
    return Fail("record has " + std::to_string(values.size()) + " values for " +
                std::to_string(fields_.size()) + " fields");
  }
  for (size_t i = 0; i < fields_.size(); ++i) {
    const size_t width = fields_[i].width;
    const size_t start = buffer_.size();
    // Width counts encoded bytes. Example: width 4 with "12345" is cut to "1234", and width 10
    // with "Köln €" encodes to 6 bytes and gets 4 blanks.
    replaced_ += AppendCp1252(buffer_, values[i]);
    const size_t written = buffer_.size() - start;
    if (written >= width) {
      buffer_.resize(start + width);
    } else {
      buffer_.append(width - written, ' ');
    }
  }
  buffer_ += record_end_;
  ++records_;
  // The size is checked only after a whole record, so the buffer can go past 64 KiB by up to one
  // record before it is written.
  if (buffer_.size() >= kBufferSize) return Flush();
  return true;
}

bool RecordWriter::WriteRaw(std::string_view bytes) {
  if (!IsOpen()) return Fail("file not open");
  if (failed_) return Fail(error_);
  buffer_ += bytes;
  if (buffer_.size() >= kBufferSize) return Flush();
  return true;
}

bool RecordWriter::Flush() {
  if (!IsOpen()) return Fail("file not open");
  if (failed_) return Fail(error_);
  return WriteBuffer();
}

bool RecordWriter::Close() {
  if (!IsOpen()) return true;
  // A file that lost records on the way is never put in place.
  bool ok = !failed_ || Fail("records were lost writing " + path_.string() + ": " + error_);
  if (ok) ok = WriteBuffer();
  if (ok) {
    try {
      file_->Commit();
    } catch (const std::exception& e) {
      ok = Fail(e.what());
    }
  }
  file_.reset();  // a file that was not committed is discarded with it
  buffer_.clear();
  return ok;
}

void RecordWriter::Discard() {
  file_.reset();
  buffer_.clear();
}

}  // namespace vela::platform
