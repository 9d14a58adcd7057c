#include "platform/terminal/screen_writer.h"

#include <utility>

#include "platform/terminal/mono_look.h"

namespace pelmorix {

namespace {

// The parameters of a string that is exactly one SGR sequence (ESC [ params m).
bool SgrParameters(const std::string& sequence, std::string& parameters) {
  if (sequence.size() < 4 || sequence.compare(0, 2, "\x1b[") != 0 || sequence.back() != 'm')
    return false;
  parameters = sequence.substr(2, sequence.size() - 3);
  return parameters.find_first_not_of("0123456789;") == std::string::npos;
}

}  // namespace

ScreenWriter::ScreenWriter(TerminalCodes codes, GlyphTable glyphs)
    : codes_(std::move(codes)), glyphs_(std::move(glyphs)) {
  // Parameters can be joined into one sequence only when every string that sets an
  // attribute is a plain SGR sequence.
  sgr_combined_ = true;
  for (int colour = 0; colour < codes_.colours; ++colour) {
    sgr_combined_ =
        sgr_combined_ && SgrParameters(codes_.foreground(colour), foreground_params_[colour]) &&
        (colour >= 8 || SgrParameters(codes_.background(colour), background_params_[colour]));
  }
  for (auto [sequence, parameters] :
       {std::pair{&codes_.bold, &bold_param_}, std::pair{&codes_.blink, &blink_param_},
        std::pair{&codes_.reverse, &reverse_param_},
        std::pair{&codes_.underline, &underline_param_}}) {
    if (!sequence->empty()) sgr_combined_ = sgr_combined_ && SgrParameters(*sequence, *parameters);
  }
  if (!codes_.line_drawing_on.empty())
    for (const GlyphCode& glyph : glyphs_)
      uses_line_drawing_ = uses_line_drawing_ || glyph.line_drawing;
}

void ScreenWriter::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
}

void ScreenWriter::Forget() {
  drawn_valid_ = false;
  pen_known_ = false;
  line_drawing_ = Known::kUnknown;
  cursor_shown_ = Known::kUnknown;
  row_ = column_ = -1;
}

ScreenWriter::Pen ScreenWriter::PenOf(uint8_t attr) const {
  Pen pen;
  if (codes_.colours == 0) {
    MonoLook look = MonoLookOf(attr);
    pen.reverse = look.reverse;
    pen.bold = look.bold;
    pen.underline = look.underline && !codes_.underline.empty();
    pen.blink = look.blink;
    return pen;
  }
  TerminalLook look = LookOf(attr, codes_.colours);
  pen.foreground = look.foreground;
  pen.background = look.background;
  pen.bold = look.bold;
  pen.blink = look.blink;
  return pen;
}

void ScreenWriter::PlainPen(std::string& out) {
  out += codes_.plain;
  pen_ = Pen{};
  pen_known_ = true;
  // sgr0 may or may not leave the line-drawing set.
  if (uses_line_drawing_) line_drawing_ = Known::kUnknown;
}

void ScreenWriter::SetPen(const Pen& pen, std::string& out) {
  if (pen_known_ && pen_ == pen) return;
  // An attribute that goes off, or a colour that goes back to the terminal's own,
  // needs everything reset first.
  bool reset = !pen_known_ || (pen_.bold && !pen.bold) || (pen_.blink && !pen.blink) ||
               (pen_.reverse && !pen.reverse) || (pen_.underline && !pen.underline) ||
               (pen.foreground < 0 && pen_.foreground >= 0) ||
               (pen.background < 0 && pen_.background >= 0);
  if (sgr_combined_) {
    Pen base = reset ? Pen{} : pen_;
    std::string parameters = reset ? "0" : "";
    auto add = [&parameters](const std::string& parameter) {
      if (parameter.empty()) return;
      if (!parameters.empty()) parameters += ';';
      parameters += parameter;
    };
    if (pen.bold && !base.bold) add(bold_param_);
    if (pen.blink && !base.blink) add(blink_param_);
    if (pen.reverse && !base.reverse) add(reverse_param_);
    if (pen.underline && !base.underline) add(underline_param_);
    if (pen.foreground >= 0 && pen.foreground != base.foreground)
      add(foreground_params_[pen.foreground]);
    if (pen.background >= 0 && pen.background != base.background)
      add(background_params_[pen.background]);
    out += "\x1b[";
    out += parameters;
    out += 'm';
  } else {
    if (reset) PlainPen(out);
    if (pen.bold && !pen_.bold) out += codes_.bold;
    if (pen.blink && !pen_.blink) out += codes_.blink;
    if (pen.reverse && !pen_.reverse) out += codes_.reverse;
    if (pen.underline && !pen_.underline) out += codes_.underline;
    if (pen.foreground >= 0 && pen.foreground != pen_.foreground)
      out += codes_.foreground(pen.foreground);
    if (pen.background >= 0 && pen.background != pen_.background)
      out += codes_.background(pen.background);
  }
  pen_ = pen;
  pen_known_ = true;
}

void ScreenWriter::PutGlyph(uint8_t ch, std::string& out) {
  const GlyphCode& glyph = glyphs_[ch];
  if (uses_line_drawing_) {
    Known wanted = glyph.line_drawing ? Known::kOn : Known::kOff;
    if (line_drawing_ != wanted) {
      out += glyph.line_drawing ? codes_.line_drawing_on : codes_.line_drawing_off;
      line_drawing_ = wanted;
    }
  }
  out += glyph.bytes;
}

void ScreenWriter::Advance(int count) {
  column_ += count;
  // At the last column the cursor waits to wrap (or sticks): where it is depends on
  // the terminal, so the next move is an absolute one.
  if (column_ >= columns_) row_ = column_ = -1;
}

void ScreenWriter::MoveTo(int row, int column, const VideoPage& page, std::string& out) {
  if (row_ == row && column_ == column) return;
  std::string best = codes_.cursor_to(row, column);
  if (row_ == row && column_ >= 0) {
    auto consider = [&best](std::string move) {
      if (!move.empty() && move.size() < best.size()) best = std::move(move);
    };
    if (codes_.column_to) consider(codes_.column_to(column));
    if (column > column_) {
      int gap = column - column_;
      if (gap == 1 && !codes_.forward_one.empty())
        consider(codes_.forward_one);
      else if (codes_.forward)
        consider(codes_.forward(gap));
      // The unchanged cells in between written again, when that is shorter and they
      // need no change of attribute or character set.
      std::string again;
      bool fits = pen_known_;
      for (int c = column_; fits && c < column; ++c) {
        uint8_t ch = page.Char(c + 1, row + 1);
        const GlyphCode& glyph = glyphs_[ch];
        fits = !glyph.may_not_advance && PenOf(page.Attr(c + 1, row + 1)) == pen_ &&
               (!uses_line_drawing_ ||
                line_drawing_ == (glyph.line_drawing ? Known::kOn : Known::kOff));
        again += glyph.bytes;
        fits = fits && again.size() < best.size();
      }
      if (fits) {
        out += again;
        column_ = column;
        return;
      }
    }
  }
  out += best;
  row_ = row;
  column_ = column;
}

bool ScreenWriter::ScrollsWhenWritten(int row, int column) const {
  return codes_.auto_margins && !codes_.newline_glitch && row == rows_ - 1 &&
         column == columns_ - 1;
}

void ScreenWriter::PutLastCell(int row, int column, const VideoPage& page, std::string& out) {
  uint8_t ch = page.Char(column + 1, row + 1);
  uint8_t attr = page.Attr(column + 1, row + 1);
  bool can_insert =
      !codes_.insert_one.empty() || (!codes_.insert_on.empty() && !codes_.insert_off.empty());
  if (!codes_.margins_off.empty() && !codes_.margins_on.empty()) {
    // Wrapping off for the one character.
    MoveTo(row, column, page, out);
    out += codes_.margins_off;
    SetPen(PenOf(attr), out);
    PutGlyph(ch, out);
    out += codes_.margins_on;
  } else if (can_insert && column > 0) {
    // The character goes one column to the left, and the one that belongs there is
    // inserted before it, which pushes it into the corner.
    MoveTo(row, column - 1, page, out);
    SetPen(PenOf(attr), out);
    PutGlyph(ch, out);
    out += codes_.cursor_to(row, column - 1);
    uint8_t before_ch = page.Char(column, row + 1);
    SetPen(PenOf(page.Attr(column, row + 1)), out);
    if (!codes_.insert_one.empty()) {
      out += codes_.insert_one;
      PutGlyph(before_ch, out);
    } else {
      out += codes_.insert_on;
      PutGlyph(before_ch, out);
      out += codes_.insert_off;
    }
  }
  // Else nothing can write the cell without scrolling, and it is left as it is.
  row_ = column_ = -1;
}

void ScreenWriter::SetCursorShown(bool shown, std::string& out) {
  Known wanted = shown ? Known::kOn : Known::kOff;
  if (cursor_shown_ == wanted) return;
  out += shown ? codes_.show_cursor : codes_.hide_cursor;
  cursor_shown_ = wanted;
}

void ScreenWriter::Update(const VideoPage& page, const CursorState& cursor, std::string& out) {
  if (!cursor.visible) SetCursorShown(false, out);
  bool whole = !drawn_valid_;
  if (whole) {
    // Cleared in the terminal's own colours, so that what lies beyond the page
    // stays blank; clearing leaves the cursor at the top left.
    PlainPen(out);
    out += codes_.clear;
    row_ = column_ = 0;
  }
  auto changed = [&](int column, int row) {
    return whole || page.Char(column + 1, row + 1) != drawn_.Char(column + 1, row + 1) ||
           page.Attr(column + 1, row + 1) != drawn_.Attr(column + 1, row + 1);
  };
  for (int row = 0; row < VideoPage::kRows; ++row) {
    for (int column = 0; column < VideoPage::kColumns; ++column) {
      if (!changed(column, row)) continue;
      if (ScrollsWhenWritten(row, column)) {
        PutLastCell(row, column, page, out);
        continue;
      }
      MoveTo(row, column, page, out);
      uint8_t ch = page.Char(column + 1, row + 1);
      uint8_t attr = page.Attr(column + 1, row + 1);
      // The changed cells that follow with the same character and attribute.
      int more = 0;
      for (int next = column + 1;
           next < VideoPage::kColumns && !glyphs_[ch].may_not_advance && changed(next, row) &&
           page.Char(next + 1, row + 1) == ch && page.Attr(next + 1, row + 1) == attr &&
           !ScrollsWhenWritten(row, next);
           ++next)
        ++more;
      SetPen(PenOf(attr), out);
      PutGlyph(ch, out);
      if (more > 0) {
        const std::string& bytes = glyphs_[ch].bytes;
        // Repeating is for plain ASCII only: terminals differ in what they repeat
        // after a multibyte or line-drawing character.
        bool ascii =
            bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) < 0x80 && !glyphs_[ch].line_drawing;
        std::string repeat = ascii && codes_.repeat ? codes_.repeat(more) : std::string();
        if (!repeat.empty() && repeat.size() < bytes.size() * more) {
          out += repeat;
        } else {
          for (int i = 0; i < more; ++i) out += bytes;
        }
      }
      Advance(1 + more);
      if (glyphs_[ch].may_not_advance) row_ = column_ = -1;
      column += more;
    }
  }
  drawn_ = page;
  drawn_valid_ = true;
  if (cursor.visible) {
    MoveTo(cursor.row - 1, cursor.column - 1, page, out);
    SetCursorShown(true, out);
  } else if (codes_.hide_cursor.empty()) {
    MoveTo(VideoPage::kRows - 1, VideoPage::kColumns - 1, page, out);
  }
}

void ScreenWriter::HandOver(std::string& out) {
  PlainPen(out);
  if (uses_line_drawing_ && line_drawing_ != Known::kOff) {
    out += codes_.line_drawing_off;
    line_drawing_ = Known::kOff;
  }
  out += codes_.clear;
  row_ = column_ = 0;
  drawn_valid_ = false;
  // Shown, whatever the terminal was told before: a child may well assume so.
  out += codes_.show_cursor;
  cursor_shown_ = Known::kOn;
}

}  // namespace pelmorix
