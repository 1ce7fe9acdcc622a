/*
 * Builds the source, emits its lines in memory and hands them straight to the game's reader, which
 * fills the shared machine record.
 */
#include "support/demo_machine.h"

#include "datagen/machines/machine_source.h"
#include "datagen/model/cabinet_layout.h"
#include "platform/text.h"
#include "shell/u_MenuText.h"

namespace kktest {

bool ReadDemoMachine(const std::string& name, const SourceKeys& keys, DemoMachine& flags) {
  namespace m = dg::machine;
  m::Source src = m::Load(std::string(KK_SOURCE_DIR) + "/data/machines/" + name + ".machine");
  // Keys are replaced before Emit and MakeLayout, so both the lines and the flags follow them.
  for (const auto& [k, v] : keys) src.Set(k, v);
  plat::StringList lines;
  for (const auto& s : m::Emit(src).lines) lines.Add(s);
  std::string title;
  if (!TMenuText().ReadMachineLines(lines, "Machines\\" + name + ".txt", title)) return false;
  const dg::cab::Layout layout = dg::cab::MakeLayout(src, 0);
  flags.digitDisplay = layout.digitDisplay;
  flags.jackpotMesh = layout.assets.jackpotMesh;
  return true;
}

}  // namespace kktest
