#include "platform/RecordWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/Encoding.h"

namespace vela::platform {

namespace {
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
    std::string w = line.substr(eq + 1);
    size_t used = 0;
    unsigned long width = 0;
    try {
      width = std::stoul(w, &used);
    } catch (...) {
      used = 0;
    }
    if (used == 0 || used != w.size() || width == 0 || width > 65535)
      throw std::invalid_argument("field width must be a number from 1 to 65535: " + line);
    fields.push_back({line.substr(0, eq), width});
  }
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
  std::string tmpl = path_.string() + ".tmp-XXXXXX";
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return Fail("cannot create " + tmpl + ": " + std::strerror(errno));
  // mkostemp creates owner-only files; output files get the usual permissions of new files.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  fd_ = fd;
  temp_ = tmpl;
  failed_ = false;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

bool RecordWriter::WriteAll(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailWrite("cannot write " + temp_.string() + ": " + std::strerror(errno));
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool RecordWriter::WriteRecord(const std::vector<std::string>& values) {
  if (!IsOpen()) return Fail("file not open");
  if (failed_) return Fail(error_);
  if (values.size() != fields_.size()) {
    return Fail("record has " + std::to_string(values.size()) + " values for " +
                std::to_string(fields_.size()) + " fields");
  }
  for (size_t i = 0; i < fields_.size(); ++i) {
    const size_t width = fields_[i].width;
    Encoded e = ToCp1252(values[i]);
    replaced_ += e.replaced;
    if (e.bytes.size() >= width) {
      buffer_.append(e.bytes, 0, width);
    } else {
      buffer_ += e.bytes;
      buffer_.append(width - e.bytes.size(), ' ');
    }
  }
  buffer_ += record_end_;
  ++records_;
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
  bool ok = WriteAll(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool RecordWriter::Close() {
  if (!IsOpen()) return true;
  // A file that lost records on the way is never put in place.
  bool ok = !failed_ || Fail("records were lost writing " + temp_.string() + ": " + error_);
  if (ok) ok = Flush();
  if (ok && ::fsync(fd_) != 0)
    ok = Fail("cannot sync " + temp_.string() + ": " + std::strerror(errno));
  if (::close(fd_) != 0 && ok)
    ok = Fail("cannot close " + temp_.string() + ": " + std::strerror(errno));
  fd_ = -1;
  if (ok && ::rename(temp_.c_str(), path_.c_str()) != 0) {
    ok = Fail("cannot rename " + temp_.string() + " to " + path_.string() + ": " +
              std::strerror(errno));
  }
  if (!ok) {
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  // The rename is durable only once the folder is synced.
  int dir = ::open(path_.has_parent_path() ? path_.parent_path().c_str() : ".",
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void RecordWriter::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  buffer_.clear();
}

}  // namespace vela::platform
