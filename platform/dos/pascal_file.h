#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/dos/dos_files.h"
#include "platform/program/runtime.h"

namespace pelmorix {

// What a file operation does when it fails, chosen per call as the programs'
// run-time does with its I/O checking switched off or on:
// - kPending: the error is left pending on the Runtime, for the program to ask
//   for right after (TakePendingError);
// - kStop: the program stops at once with a run-time error "<op> <file name>".
// While an error is pending every further file operation does nothing; one that
// stops on failure stops then with the pending error (it notices it).
enum class OnFailure { kPending, kStop };

// What the file wrappers share: the name, the handle and the error rules.
class PascalFileBase {
 public:
  PascalFileBase(const PascalFileBase&) = delete;
  PascalFileBase& operator=(const PascalFileBase&) = delete;

  const std::string& Name() const { return name_; }
  bool IsOpen() const { return handle_.has_value(); }
  // Deletes the file by its name.
  void Erase(OnFailure on_failure);

 protected:
  PascalFileBase(DosFiles& files, Runtime& runtime, std::string name)
      : files_(files), runtime_(runtime), name_(std::move(name)) {}
  // The program's end closes what is still open; a rewrite not closed is dropped.
  ~PascalFileBase();

  // False when an error is pending (and stops the program there for kStop).
  bool Begin(std::string_view operation, OnFailure on_failure);
  // Begin, and the file must be open (error 103 otherwise).
  bool BeginOpen(std::string_view operation, OnFailure on_failure);
  void Fail(DosError error, std::string_view operation, OnFailure on_failure);
  void Open(OpenAccess access, std::string_view operation, OnFailure on_failure);
  void Create(std::string_view operation, OnFailure on_failure);
  void CloseHandle(OnFailure on_failure);

  DosFiles& files_;
  Runtime& runtime_;
  std::string name_;
  std::optional<DosHandle> handle_;

 private:
  // The operation that left the error pending, named when it is noticed later.
  std::string pending_where_;
  DosError pending_error_ = DosError::kNone;
};

// A file of fixed-size records (a typed file).
class RecordFile : public PascalFileBase {
 public:
  RecordFile(DosFiles& files, Runtime& runtime, std::string name, std::size_t record_bytes)
      : PascalFileBase(files, runtime, std::move(name)), record_bytes_(record_bytes) {}

  // Opens the existing file for reading and writing, at record 0.
  void Reset(OnFailure on_failure);
  // Creates the file empty; the old one is replaced only when it is closed.
  void Rewrite(OnFailure on_failure);
  void Seek(uint32_t record, OnFailure on_failure);
  // Reads the next record into the first record_bytes of the buffer; a record that
  // is not there in full is error 100.
  void Read(std::span<std::byte> record, OnFailure on_failure);
  void Write(std::span<const std::byte> record, OnFailure on_failure);
  void Close(OnFailure on_failure) { CloseHandle(on_failure); }

  template <typename Record>
  void ReadRecord(Record& record, OnFailure on_failure) {
    static_assert(std::is_trivially_copyable_v<Record>);
    Read(std::as_writable_bytes(std::span(&record, 1)), on_failure);
  }
  template <typename Record>
  void WriteRecord(const Record& record, OnFailure on_failure) {
    static_assert(std::is_trivially_copyable_v<Record>);
    Write(std::as_bytes(std::span(&record, 1)), on_failure);
  }

 private:
  std::size_t record_bytes_;
};

// A text file: lines ended by CR LF.
class TextFile : public PascalFileBase {
 public:
  TextFile(DosFiles& files, Runtime& runtime, std::string name)
      : PascalFileBase(files, runtime, std::move(name)) {}

  // Opens the existing file for reading.
  void Reset(OnFailure on_failure);
  // Creates the file empty for writing; the old one is replaced when it is closed.
  void Rewrite(OnFailure on_failure);
  // The next line, ended by CR LF, LF or CR, of which the first `capacity`
  // characters are kept and the rest skipped. Past the end (or at a Ctrl-Z, the
  // DOS end-of-file mark) the line is empty.
  std::string ReadLine(std::size_t capacity, OnFailure on_failure);
  // Writes the text and CR LF.
  void WriteLine(std::string_view text, OnFailure on_failure);
  void Close(OnFailure on_failure);

 private:
  static constexpr std::size_t kBufferBytes = 128;
  // The next character without taking it; nothing at the end or on failure.
  std::optional<char> Peek(OnFailure on_failure);

  bool reading_ = false;
  bool at_end_ = false;
  std::byte buffer_[kBufferBytes] = {};
  std::size_t buffered_ = 0;
  std::size_t next_ = 0;
};

}  // namespace pelmorix
