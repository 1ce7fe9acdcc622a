// Generator module: the machine definition files Machines\<m>.txt from the sources
// data/machines/<m>.machine, and the plain preset lists MACHINES\<m>.cht.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "datagen/datagen.h"
#include "datagen/machines/machine_cht.h"
#include "datagen/machines/machine_source.h"

namespace dg {

namespace {

// Splits on LF and drops one trailing CR, so CRLF and LF files give the same lines. Blank lines
// are kept, because the preset check reads its values by line position.
std::vector<std::string> ReadTextLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

void GenerateMachines() {
  const std::string folder = DataDir() + "/machines";
  const auto sources = machine::LoadAll(folder);
  // LoadAll returns an empty list both for a missing folder and for one without sources, so this
  // test turns either case into an error instead of a run that emits no machines.
  if (sources.empty()) throw std::runtime_error("no machine sources in " + folder);
  for (const auto& src : sources) {
    machine::Emitted e = machine::Emit(src);
    EmitLines(machine::DefinitionPath(src), e.lines, Req::Required);
    const std::string cht = folder + "/" + src.name + ".cht";
    if (std::filesystem::exists(cht)) {
      auto lines = ReadTextLines(cht);
      // Checked before it is emitted: a faulty list throws here and never reaches EmitLines.
      machine::CheckPresetList(src, lines, cht);
      EmitLines("MACHINES\\" + src.name + ".cht", lines, Req::Optional, Cipher::Plain);
    }
  }
}

Register machines("machines", 50, GenerateMachines);

}  // namespace

}  // namespace dg
