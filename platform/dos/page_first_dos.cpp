/*
 * Runs the show_page_ callback and then forwards the call with its arguments unchanged to the
 * wrapped files_ or drives_, handing the result back as it came. CurrentDrive and
 * CurrentDirectoryText skip the callback. Handles are the wrapped service's own numbers and
 * nothing is recorded about them here, so the object adds no state between calls. It holds the two
 * services by reference, so both must outlive it.
 */
#include "platform/dos/page_first_dos.h"

namespace pelmorix {

DosResult<DosHandle> PageFirstDos::Open(std::string_view name, OpenAccess access) {
  // The callback must not be empty: calling an empty std::function throws std::bad_function_call,
  // and the file call after it would then not be made.
  show_page_();
  return files_.Open(name, access);
}

DosResult<DosHandle> PageFirstDos::Create(std::string_view name, uint16_t attributes,
                                          CreateMode mode) {
  show_page_();
  return files_.Create(name, attributes, mode);
}

// Runs the callback once per call, so the caller's buffer size sets how often. A TextFile reading
// a 300-byte file through this object asks four times (128, 128, 44 and 0 bytes), not once per
// line or character.
DosResult<std::size_t> PageFirstDos::Read(DosHandle handle, std::span<std::byte> buffer) {
  show_page_();
  return files_.Read(handle, buffer);
}

DosResult<std::size_t> PageFirstDos::Write(DosHandle handle, std::span<const std::byte> data) {
  show_page_();
  return files_.Write(handle, data);
}

DosResult<std::size_t> PageFirstDos::WriteBlocks(
    DosHandle handle, std::span<const std::span<const std::byte>> pieces) {
  show_page_();
  return files_.WriteBlocks(handle, pieces);
}

DosResult<std::size_t> PageFirstDos::ReadBlocks(DosHandle handle,
                                                std::span<const std::span<std::byte>> pieces) {
  show_page_();
  return files_.ReadBlocks(handle, pieces);
}

DosResult<uint32_t> PageFirstDos::Seek(DosHandle handle, int64_t offset, SeekOrigin origin) {
  show_page_();
  return files_.Seek(handle, offset, origin);
}

DosError PageFirstDos::Close(DosHandle handle) {
  show_page_();
  return files_.Close(handle);
}

DosError PageFirstDos::Discard(DosHandle handle) {
  show_page_();
  return files_.Discard(handle);
}

DosError PageFirstDos::Delete(std::string_view name) {
  show_page_();
  return files_.Delete(name);
}

DosError PageFirstDos::Rename(std::string_view from, std::string_view to) {
  show_page_();
  return files_.Rename(from, to);
}

DosResult<uint16_t> PageFirstDos::GetAttributes(std::string_view name) {
  show_page_();
  return files_.GetAttributes(name);
}

DosError PageFirstDos::SetAttributes(std::string_view name, uint16_t attributes) {
  show_page_();
  return files_.SetAttributes(name, attributes);
}

DosResult<DosHandle> PageFirstDos::Duplicate(DosHandle handle) {
  show_page_();
  return files_.Duplicate(handle);
}

DosError PageFirstDos::Commit(DosHandle handle) {
  show_page_();
  return files_.Commit(handle);
}

// Showing first matters most here: a change may wait for another node.
LockAttempt PageFirstDos::LockForUpdate(std::string_view name) {
  show_page_();
  return files_.LockForUpdate(name);
}

// The drive services that only report what is known touch no disk: no showing.
int PageFirstDos::CurrentDrive() {
  return drives_.CurrentDrive();
}

DosError PageFirstDos::SelectDrive(int drive) {
  show_page_();
  return drives_.SelectDrive(drive);
}

DosResult<std::string> PageFirstDos::CurrentDirectoryText(int drive) {
  return drives_.CurrentDirectoryText(drive);
}

DosError PageFirstDos::ChangeDirectory(std::string_view path) {
  show_page_();
  return drives_.ChangeDirectory(path);
}

// Only a query, like CurrentDrive, but the page is shown for it all the same.
DiskFree PageFirstDos::FreeSpace(int drive) {
  show_page_();
  return drives_.FreeSpace(drive);
}

}  // namespace pelmorix
