#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/short_string.h"
#include "screen/toolkit.h"

namespace pelmorix {

// A field typed behind its label in the top window, as the dialogues of both
// programs ask for their values.
struct FieldPrompt {
  int16_t x = 2;  // where the label starts, in window columns and rows
  int16_t y = 1;
  std::string_view label;  // written marked
  int16_t label_colour = 0;
  // The colour the value is typed in; the label's when none is given.
  std::optional<int16_t> value_colour = std::nullopt;
};

// Writes the label and reads the value typed behind it, of which the first
// `capacity` characters are kept. The value's colour stays the current one.
std::string AskField(Toolkit& toolkit, const FieldPrompt& prompt, std::size_t capacity);

// The same, into a length-prefixed field, which keeps as much as it holds.
template <std::size_t Capacity>
void AskField(Toolkit& toolkit, const FieldPrompt& prompt, ShortString<Capacity>& field) {
  field.Assign(AskField(toolkit, prompt, Capacity));
}

}  // namespace pelmorix
