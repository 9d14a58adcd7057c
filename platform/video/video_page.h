#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelmorix {

// One text-mode video page as the PC keeps it: 80 x 25 cells, each a code-page-437
// character byte followed by its attribute byte, in a page of 4096 bytes (mode 3).
class VideoPage {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr std::size_t kPageSize = 4096;
  static constexpr std::size_t kUsedBytes = kColumns * kRows * 2;
  static constexpr uint8_t kStartAttr = 0x07;  // light grey on black, as the BIOS leaves mode 3

  VideoPage() { Fill(' ', kStartAttr); }

  // Columns and rows are 1-based screen positions.
  uint8_t Char(int column, int row) const { return bytes_[Offset(column, row)]; }
  uint8_t Attr(int column, int row) const { return bytes_[Offset(column, row) + 1]; }
  void Put(int column, int row, uint8_t ch, uint8_t attr) {
    bytes_[Offset(column, row)] = ch;
    bytes_[Offset(column, row) + 1] = attr;
  }
  void Fill(uint8_t ch, uint8_t attr) {
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column) Put(column, row, ch, attr);
  }

  uint8_t* Data() { return bytes_.data(); }
  const uint8_t* Data() const { return bytes_.data(); }

  bool operator==(const VideoPage&) const = default;

 private:
  static std::size_t Offset(int column, int row) {
    return static_cast<std::size_t>((row - 1) * kColumns + (column - 1)) * 2;
  }
  std::array<uint8_t, kPageSize> bytes_{};
};

}  // namespace pelmorix
