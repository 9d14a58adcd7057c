#pragma once

#include <cstdint>
#include <string_view>

namespace pelmorix {

// The texts of the shell's pull-down menus, each with the names of its lines in
// the order the text gives them: the menus return a line's index, and the actions
// know the lines by these names.

constexpr std::string_view kUtilityItems =
    " {M}akewild| Makewild /{R}o| Wc{F}ile| Wcm{O}dem| Wc{P}ro| M{K}wctext| Make{Q}ues|"
    " {W}ildcat local| Wcr{E}pair| Wcre{N}um";
namespace utility_line {
enum : int16_t {
  kMakewild,
  kMakewildRo,
  kWcFile,
  kWcModem,
  kWcPro,
  kMkWcText,
  kMakeQues,
  kWildcatLocal,
  kWcRepair,
  kWcreNum,
  kCount
};
}  // namespace utility_line

constexpr std::string_view kEditorItems =
    " {A}dd Menu Items| {E}dit Menu Items| {L}ist Menu Items| {D}efine Editor| {U}se Editor";
namespace editor_line {
enum : int16_t { kAddMenuItems, kEditMenuItems, kListMenuItems, kDefineEditor, kUseEditor };
}  // namespace editor_line

constexpr std::string_view kSystemItems =
    " {S}hell to DOS| {N}otepad| {H}elp Index| {D}ate/Time| {E}vents";
namespace system_line {
// Events does nothing.
enum : int16_t { kShellToDos, kNotepad, kHelpIndex, kDateTime, kEvents };
}  // namespace system_line

}  // namespace pelmorix
