/*
 * Gives programs record files and text files over DosFiles, with failures either left pending on
 * the Runtime or turned into a run-time stop. Each operation first passes Begin or BeginOpen, does
 * its DOS call, and reports trouble through Fail. The pending error lives on the Runtime shared by
 * the files given it, so one file's failure also holds up the others until it is taken. A file
 * must be opened by Reset or Rewrite before it is read or written; TextFile then reads through a
 * small buffer that Peek refills.
 */
#include "platform/dos/pascal_file.h"

#include <algorithm>

namespace pelmorix {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFileMark = '\x1a';

}  // namespace

// Uses files_, so the DosFiles object must outlive every wrapper made on it.
PascalFileBase::~PascalFileBase() {
  if (handle_) files_.Discard(*handle_);
}

bool PascalFileBase::Begin(std::string_view operation, OnFailure on_failure) {
  if (!runtime_.ErrorPending()) return true;
  if (on_failure == OnFailure::kStop) {
    DosError error = runtime_.PendingError();
    // The error is shared but the remembered place belongs to this file. If its own reset failed,
    // a later read that stops names "reset" and the file; if another file left an error this one
    // has not recorded, the current operation is named instead.
    std::string where = error == pending_error_ && !pending_where_.empty()
                            ? pending_where_
                            : std::string(operation) + " " + name_;
    runtime_.RunError(error, where);
  }
  return false;
}

// A pending error is looked at first, so a file that failed to open keeps reporting that first
// error and not kFileNotOpen.
bool PascalFileBase::BeginOpen(std::string_view operation, OnFailure on_failure) {
  if (!Begin(operation, on_failure)) return false;
  if (handle_) return true;
  Fail(DosError::kFileNotOpen, operation, on_failure);
  return false;
}

void PascalFileBase::Fail(DosError error, std::string_view operation, OnFailure on_failure) {
  std::string where = std::string(operation) + " " + name_;
  // RunError does not return, so the lines below serve kPending only.
  if (on_failure == OnFailure::kStop) runtime_.RunError(error, where);
  runtime_.SetPendingError(error);
  pending_error_ = error;
  pending_where_ = std::move(where);
}

void PascalFileBase::Open(OpenAccess access, std::string_view operation, OnFailure on_failure) {
  if (!Begin(operation, on_failure)) return;
  // Opening a file that is open closes it first.
  if (handle_) files_.Close(*handle_);
  // Emptied before the new open, so that a failed open leaves the file not open and the destructor
  // has no closed handle to discard.
  handle_.reset();
  DosResult<DosHandle> opened = files_.Open(name_, access);
  if (!opened.Ok()) return Fail(opened.error, operation, on_failure);
  handle_ = opened.value;
}

void PascalFileBase::Create(std::string_view operation, OnFailure on_failure) {
  if (!Begin(operation, on_failure)) return;
  if (handle_) files_.Close(*handle_);
  handle_.reset();
  DosResult<DosHandle> created = files_.Create(name_, 0, CreateMode::kReplaceWhenClosed);
  if (!created.Ok()) return Fail(created.error, operation, on_failure);
  handle_ = created.value;
}

void PascalFileBase::CloseHandle(OnFailure on_failure) {
  if (!BeginOpen("close", on_failure)) return;
  DosError error = files_.Close(*handle_);
  // Given up even when the close failed, and before Fail, which may stop the program: the
  // destructor must not discard the same handle again.
  handle_.reset();
  if (error != DosError::kNone) Fail(error, "close", on_failure);
}

void PascalFileBase::Erase(OnFailure on_failure) {
  if (!Begin("erase", on_failure)) return;
  DosError error = files_.Delete(name_);
  if (error != DosError::kNone) Fail(error, "erase", on_failure);
}

void RecordFile::Reset(OnFailure on_failure) {
  Open(OpenAccess::kReadWrite, "reset", on_failure);
}

void RecordFile::Rewrite(OnFailure on_failure) {
  Create("rewrite", on_failure);
}

// Widened to 64 bits before multiplying, so large files do not wrap: record 40,000,000 of 128
// bytes is offset 5,120,000,000, which 32 bits cannot hold.
void RecordFile::Seek(uint32_t record, OnFailure on_failure) {
  if (!BeginOpen("seek", on_failure)) return;
  DosResult<uint32_t> moved =
      files_.Seek(*handle_, static_cast<int64_t>(record) * record_bytes_, SeekOrigin::kStart);
  if (!moved.Ok()) Fail(moved.error, "seek", on_failure);
}

void RecordFile::Read(std::span<std::byte> record, OnFailure on_failure) {
  if (!BeginOpen("read", on_failure)) return;
  std::span<std::byte> into = record.first(std::min(record.size(), record_bytes_));
  DosResult<std::size_t> got = files_.Read(*handle_, into);
  if (!got.Ok()) return Fail(got.error, "read", on_failure);
  // Measured against the full record, so a buffer shorter than the record also ends here: 100
  // bytes offered for a 128-byte record can never be enough.
  if (got.value < record_bytes_) Fail(DosError::kDiskRead, "read", on_failure);
}

void RecordFile::Write(std::span<const std::byte> record, OnFailure on_failure) {
  if (!BeginOpen("write", on_failure)) return;
  std::span<const std::byte> from = record.first(std::min(record.size(), record_bytes_));
  DosResult<std::size_t> put = files_.Write(*handle_, from);
  if (!put.Ok()) return Fail(put.error, "write", on_failure);
  // DOS reports a full disk as a short count without an error code, so the count needs its own
  // check.
  if (put.value < from.size()) Fail(DosError::kDiskWrite, "write", on_failure);
}

void TextFile::Reset(OnFailure on_failure) {
  Open(OpenAccess::kRead, "reset", on_failure);
  reading_ = true;
  at_end_ = false;
  // Equal indexes mean an empty buffer, which makes the next Peek read from the file instead of
  // handing out characters left from an earlier pass.
  buffered_ = next_ = 0;
}

void TextFile::Rewrite(OnFailure on_failure) {
  Create("rewrite", on_failure);
  reading_ = false;
}

// Does not check handle_, so callers go through BeginOpen first. The character stays until the
// caller advances next_, and at_end_, once set, lasts until the file is reset or closed.
std::optional<char> TextFile::Peek(OnFailure on_failure) {
  if (at_end_) return std::nullopt;
  if (next_ == buffered_) {
    DosResult<std::size_t> got = files_.Read(*handle_, buffer_);
    if (!got.Ok()) {
      Fail(got.error, "read", on_failure);
      return std::nullopt;
    }
    buffered_ = got.value;
    next_ = 0;
    if (buffered_ == 0) {
      at_end_ = true;
      return std::nullopt;
    }
  }
  char c = static_cast<char>(buffer_[next_]);
  if (c == kEndOfFileMark) {
    at_end_ = true;
    return std::nullopt;
  }
  return c;
}

// With "AB", CR, LF, "C" and capacity 1, A is kept, B is dropped, CR and LF are both taken, and
// the next call starts at C. An empty result may be a blank line, the end or a failure; the end
// leaves no error pending.
std::string TextFile::ReadLine(std::size_t capacity, OnFailure on_failure) {
  std::string line;
  if (!BeginOpen("read", on_failure)) return line;
  if (!reading_) {
    Fail(DosError::kAccessDenied, "read", on_failure);
    return line;
  }
  while (std::optional<char> c = Peek(on_failure)) {
    ++next_;
    if (*c == kLineFeed) break;
    if (*c == kCarriageReturn) {
      // This look ahead may refill the buffer, so a CR in its last byte still pairs with an LF
      // that opens the next block.
      std::optional<char> after = Peek(on_failure);
      if (after == kLineFeed) ++next_;
      break;
    }
    if (line.size() < capacity) line += *c;
  }
  return line;
}

void TextFile::WriteLine(std::string_view text, OnFailure on_failure) {
  if (!BeginOpen("write", on_failure)) return;
  if (reading_) return Fail(DosError::kAccessDenied, "write", on_failure);
  // Joined first so that text and line end go out in one write, and the count check covers both:
  // five characters need 7 bytes written.
  std::string line = std::string(text) + "\r\n";
  DosResult<std::size_t> put = files_.Write(*handle_, std::as_bytes(std::span(line)));
  if (!put.Ok()) return Fail(put.error, "write", on_failure);
  if (put.value < line.size()) Fail(DosError::kDiskWrite, "write", on_failure);
}

void TextFile::Close(OnFailure on_failure) {
  CloseHandle(on_failure);
  reading_ = false;
  at_end_ = false;
  buffered_ = next_ = 0;
}

}  // namespace pelmorix
