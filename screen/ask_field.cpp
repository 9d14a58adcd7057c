/*
 * Prompts for one value; the colour changes between label and read because typing is echoed in the
 * current attribute.
 */
#include "screen/ask_field.h"

namespace pelmorix {

std::string AskField(Toolkit& toolkit, const FieldPrompt& prompt, std::size_t capacity) {
  TextScreen& screen = toolkit.Screen();
  screen.SetForeground(prompt.label_colour);
  toolkit.WriteMarked(prompt.x, prompt.y, prompt.label);
  screen.SetForeground(prompt.value_colour.value_or(prompt.label_colour));
  return screen.ReadField(capacity);
}

}  // namespace pelmorix
