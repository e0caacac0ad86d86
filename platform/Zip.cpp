#include "platform/Zip.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>

#include "host/SafeFile.h"
#include "host/SharedLibrary.h"

namespace vela::platform {

namespace {

namespace fs = std::filesystem;

// libzip is loaded when the first archive is written (only the notebook export packs one), so
// that it and the crypto library it brings cost no other start of the program.
struct ZipApi {
  decltype(&::zip_close) close;
  decltype(&::zip_discard) discard;
  decltype(&::zip_error_fini) error_fini;
  decltype(&::zip_error_init) error_init;
  decltype(&::zip_error_set) error_set;
  decltype(&::zip_error_strerror) error_strerror;
  decltype(&::zip_error_to_data) error_to_data;
  decltype(&::zip_file_add) file_add;
  decltype(&::zip_open_from_source) open_from_source;
  decltype(&::zip_register_cancel_callback_with_state) register_cancel;
  decltype(&::zip_register_progress_callback_with_state) register_progress;
  decltype(&::zip_set_file_compression) set_file_compression;
  decltype(&::zip_source_free) source_free;
  decltype(&::zip_source_function) source_function;
  decltype(&::zip_source_function_create) source_function_create;
  decltype(&::zip_stat_init) stat_init;
  decltype(&::zip_strerror) strerror;
};

ZipApi LoadZip() {
  try {
    static const host::SharedLibrary lib(VELA_ZIP_LIBRARY);
    ZipApi z{};
    lib.Find("zip_close", z.close);
    lib.Find("zip_discard", z.discard);
    lib.Find("zip_error_fini", z.error_fini);
    lib.Find("zip_error_init", z.error_init);
    lib.Find("zip_error_set", z.error_set);
    lib.Find("zip_error_strerror", z.error_strerror);
    lib.Find("zip_error_to_data", z.error_to_data);
    lib.Find("zip_file_add", z.file_add);
    lib.Find("zip_open_from_source", z.open_from_source);
    lib.Find("zip_register_cancel_callback_with_state", z.register_cancel);
    lib.Find("zip_register_progress_callback_with_state", z.register_progress);
    lib.Find("zip_set_file_compression", z.set_file_compression);
    lib.Find("zip_source_free", z.source_free);
    lib.Find("zip_source_function", z.source_function);
    lib.Find("zip_source_function_create", z.source_function_create);
    lib.Find("zip_stat_init", z.stat_init);
    lib.Find("zip_strerror", z.strerror);
    return z;
  } catch (const host::Error& e) {
    throw ZipError(std::string("the archive library: ") + e.what());
  }
}

const ZipApi& Zip() {
  static const ZipApi api = LoadZip();  // a failed load is tried again at the next archive
  return api;
}

// The arguments of a source command, or nullptr (and the error set) when libzip passed too few
// bytes (what ZIP_SOURCE_GET_ARGS does, through the loaded library).
template <class T>
T* SourceArgs(void* data, zip_uint64_t len, zip_error_t* error) {
  if (len < sizeof(T)) {
    Zip().error_set(error, ZIP_ER_INVAL, 0);
    return nullptr;
  }
  return static_cast<T*>(data);
}

// Answers libzip's ERROR command and records what failed in our words.
struct SourceState {
  zip_error_t error;
  std::string message;  // the first failure, for the ZipError
  SourceState() { Zip().error_init(&error); }
  ~SourceState() { Zip().error_fini(&error); }
  SourceState(const SourceState&) = delete;
  SourceState& operator=(const SourceState&) = delete;

  zip_int64_t Fail(int zip_code, int system_code, std::string what) {
    Zip().error_set(&error, zip_code, system_code);
    if (message.empty()) message = std::move(what);
    return -1;
  }
};

// The archive itself: libzip writes it, patches each entry's header by seeking back, and commits.
struct ArchiveSink : SourceState {
  ArchiveSink(host::Files& f, fs::path t) : files(f), target(std::move(t)) {}
  host::Files& files;
  fs::path target;
  std::optional<host::SafeFile> file;
  int64_t end = 0;  // bytes written so far, for a seek from the end
};

zip_int64_t ArchiveCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto& s = *static_cast<ArchiveSink*>(state);
  try {
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_STAT:
      case ZIP_SOURCE_OPEN:
        // A new archive each time: there is nothing to read.
        Zip().error_set(&s.error, ZIP_ER_READ, ENOENT);
        return -1;
      case ZIP_SOURCE_BEGIN_WRITE:
        s.file.emplace(s.files, s.target);
        s.end = 0;
        return 0;
      case ZIP_SOURCE_WRITE:
        s.file->Write(std::string_view(static_cast<const char*>(data), len));
        s.end = std::max(s.end, s.file->Tell());
        return static_cast<zip_int64_t>(len);
      case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = SourceArgs<zip_source_args_seek_t>(data, len, &s.error);
        if (!args) return -1;
        const int64_t base = args->whence == SEEK_SET   ? 0
                             : args->whence == SEEK_CUR ? s.file->Tell()
                                                        : s.end;
        const int64_t to = base + args->offset;
        if (to < 0 || to > s.end) return s.Fail(ZIP_ER_INVAL, 0, "seek outside the archive");
        s.file->Seek(to);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE:
        return s.file->Tell();
      case ZIP_SOURCE_COMMIT_WRITE:
        s.file->Commit();
        return 0;
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE:
        s.file.reset();
        return 0;
      case ZIP_SOURCE_ERROR:
        return Zip().error_to_data(&s.error, data, len);
      case ZIP_SOURCE_FREE:
        return 0;  // the state belongs to ZipFiles
      default:
        Zip().error_set(&s.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const std::exception& e) {
    return s.Fail(ZIP_ER_WRITE, EIO, e.what());
  }
}

// One file to pack, read through the file service when libzip asks for its data.
struct EntrySource : SourceState {
  EntrySource(host::Files& f, fs::path p) : files(f), path(std::move(p)) {}
  host::Files& files;
  fs::path path;
  std::unique_ptr<host::ReadableFile> in;
};

zip_int64_t EntryCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto& s = *static_cast<EntrySource*>(state);
  switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_READABLE;
    case ZIP_SOURCE_STAT: {
      auto* st = SourceArgs<zip_stat_t>(data, len, &s.error);
      if (!st) return -1;
      struct stat info {};
      if (::stat(s.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        const int e = errno ? errno : EINVAL;
        return s.Fail(ZIP_ER_READ, e,
                      "cannot read " + s.path.string() + ": " + std::system_category().message(e));
      }
      Zip().stat_init(st);
      st->size = static_cast<zip_uint64_t>(info.st_size);
      st->mtime = info.st_mtime;
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
      if (int e = s.files.OpenForReading(s.path, s.in))
        return s.Fail(ZIP_ER_OPEN, e,
                      "cannot read " + s.path.string() + ": " + std::system_category().message(e));
      return 0;
    case ZIP_SOURCE_READ: {
      const int64_t n = s.in->Read(static_cast<char*>(data), len);
      if (n < 0)
        return s.Fail(ZIP_ER_READ, static_cast<int>(-n),
                      "cannot read " + s.path.string() + ": " +
                          std::system_category().message(static_cast<int>(-n)));
      return n;
    }
    case ZIP_SOURCE_CLOSE:
      s.in.reset();
      return 0;
    case ZIP_SOURCE_ERROR:
      return Zip().error_to_data(&s.error, data, len);
    case ZIP_SOURCE_FREE:
      return 0;
    default:
      Zip().error_set(&s.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

constexpr zip_uint32_t kDeflateLevel = 6;

// zip_t without leaks on every path; discarded unless closed.
struct ZipHandle {
  zip_t* z = nullptr;
  ~ZipHandle() {
    if (z) Zip().discard(z);
  }
};

}  // namespace

void ZipFiles(const fs::path& archive, const std::vector<ZipEntry>& entries) {
  ZipFiles(host::CurrentFiles(), archive, entries);
}

void ZipFiles(host::Files& files, const fs::path& archive, const std::vector<ZipEntry>& entries) {
  ZipFiles(files, archive, entries, ZipProgress{});
}

void ZipFiles(host::Files& files, const fs::path& archive, const std::vector<ZipEntry>& entries,
              const ZipProgress& report) {
  if (entries.empty()) throw ZipError("no entries to pack into " + archive.string());
  // Declared before the archive handle, so they outlive libzip's last call on them.
  ArchiveSink sink(files, archive);
  std::vector<std::unique_ptr<EntrySource>> sources;
  ZipHandle zip;
  auto failure = [&](const std::string& what, const SourceState* detail) {
    std::string text = detail && !detail->message.empty() ? detail->message
                       : zip.z                            ? Zip().strerror(zip.z)
                                                          : "unknown";
    return ZipError(what + ": " + text);
  };

  zip_error_t error;
  Zip().error_init(&error);
  zip_source_t* out = Zip().source_function_create(ArchiveCallback, &sink, &error);
  if (out) zip.z = Zip().open_from_source(out, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip.z) {
    std::string text = sink.message.empty() ? Zip().error_strerror(&error) : sink.message;
    Zip().error_fini(&error);
    if (out) Zip().source_free(out);
    throw ZipError("cannot create " + archive.string() + ": " + text);
  }
  Zip().error_fini(&error);
  // The callbacks' state is the caller's report, which outlives the handle.
  bool cancelled = false;
  struct Report {
    const ZipProgress* report;
    bool* cancelled;
  } state{&report, &cancelled};
  if (report.progress) {
    Zip().register_progress(
        zip.z, 0.01,
        [](zip_t*, double done, void* ud) { static_cast<Report*>(ud)->report->progress(done); },
        nullptr, &state);
  }
  if (report.cancelled) {
    Zip().register_cancel(
        zip.z,
        [](zip_t*, void* ud) -> int {
          auto* r = static_cast<Report*>(ud);
          if (!*r->cancelled && r->report->cancelled()) *r->cancelled = true;
          return *r->cancelled ? 1 : 0;
        },
        nullptr, &state);
  }

  for (const ZipEntry& e : entries) {
    sources.push_back(std::make_unique<EntrySource>(files, e.source));
    zip_source_t* src = Zip().source_function(zip.z, EntryCallback, sources.back().get());
    if (!src) throw failure("cannot read " + e.source.string(), nullptr);
    const zip_int64_t index =
        Zip().file_add(zip.z, e.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      Zip().source_free(src);
      throw failure("cannot add " + e.name, nullptr);
    }
    // zlib's usual level (that of zip and gzip): libzip's own default is the slowest, level 9,
    // which takes about three times as long for an archive a tenth smaller.
    if (Zip().set_file_compression(zip.z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                   kDeflateLevel) < 0) {
      throw failure("cannot set the compression of " + e.name, nullptr);
    }
  }
  if (Zip().close(zip.z) != 0) {
    if (cancelled) throw ZipCancelled("packing " + archive.string() + " was cancelled");
    const SourceState* detail = &sink;
    for (const auto& s : sources)
      if (sink.message.empty() && !s->message.empty()) detail = s.get();
    throw failure("cannot write " + archive.string(), detail);
  }
  zip.z = nullptr;  // closed and freed by zip_close
}

}  // namespace vela::platform
