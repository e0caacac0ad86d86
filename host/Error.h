// The failures of the suite's services. Every service that raises raises one of these, so a
// caller (and a generator's guarded operation) can tell a failing read from a failing write or
// a busy database without knowing which implementation stands behind the interface.
//
//   try {
//     rd->Open();
//   } catch (const vela::host::ReadError& e) {
//     // the table could not be read; e.what() names the table and the cause
//   }
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vela::host {

// Any failure of a host service.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A table, reader or lookup could not be read.
class ReadError : public Error {
 public:
  using Error::Error;
};

// A record, booking or log entry could not be written.
class WriteError : public Error {
 public:
  using Error::Error;
};

// The suite's database stayed locked by another process for longer than the service waits.
class BusyError : public WriteError {
 public:
  using WriteError::WriteError;
};

// A file operation of the file service failed (create, write, sync, rename, delete).
class FileError : public Error {
 public:
  using Error::Error;
};

// Input from outside (an interchange file, a name, a setting) that the service refuses.
class InvalidInput : public Error {
 public:
  using Error::Error;
};

// The folder holds no suite (a program that must not create one was asked to open it).
class SuiteMissing : public Error {
 public:
  SuiteMissing(std::filesystem::path home, const std::string& what)
      : Error(what), home_(std::move(home)) {}
  const std::filesystem::path& Home() const { return home_; }

 private:
  std::filesystem::path home_;
};

}  // namespace vela::host
