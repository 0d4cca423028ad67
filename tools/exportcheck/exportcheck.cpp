// exportcheck <dll> <def>: the DLL's export table must hold exactly the ordinals of its
// .def file, each named entry reachable by name and by ordinal as the same function,
// each NONAME entry by ordinal only.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// One export line of the .def, filed under its ordinal; noname stays false unless the line carries
// NONAME.
struct DefEntry {
  std::string name;
  bool noname = false;
};

bool ReadDef(const char* path, std::map<unsigned, DefEntry>& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  bool exports = false;
  while (std::getline(in, line)) {
    if (auto c = line.find(';'); c != std::string::npos) line.erase(c);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "EXPORTS") {
      exports = true;
      continue;
    }
    // Statements ahead of EXPORTS are skipped, so that they are not taken for entries.
    if (!exports || first == "LIBRARY") continue;
    DefEntry e;
    // Only the public name counts: "Open=OpenImpl @3" is kept as "Open", because the export table
    // knows nothing of the internal name.
    e.name = first.substr(0, first.find('='));
    std::string w;
    // Zero stands for "no ordinal seen". strtoul also yields 0 when no digits follow the '@', so
    // such an entry is rejected below as well.
    unsigned ordinal = 0;
    while (words >> w) {
      if (w[0] == '@') ordinal = static_cast<unsigned>(std::strtoul(w.c_str() + 1, nullptr, 10));
      else if (w == "NONAME") e.noname = true;
    }
    if (ordinal == 0) {
      std::fprintf(stderr, "%s: entry %s has no ordinal\n", path, e.name.c_str());
      return false;
    }
    out[ordinal] = e;
  }
  return true;
}

// Ordinal -> exported name ("" for NONAME) from the loaded image's export directory.
std::map<unsigned, std::string> ReadExports(HMODULE mod) {
  std::map<unsigned, std::string> out;
  auto* base = reinterpret_cast<const BYTE*>(mod);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // The header offsets are added straight to the module handle, which works only because the
  // loader has mapped the sections at their virtual addresses; a raw file read into memory would
  // need them translated.
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (!dir.VirtualAddress) return out;
  auto* ex = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  auto* functions = reinterpret_cast<const DWORD*>(base + ex->AddressOfFunctions);
  auto* names = reinterpret_cast<const DWORD*>(base + ex->AddressOfNames);
  auto* ordinals = reinterpret_cast<const WORD*>(base + ex->AddressOfNameOrdinals);
  // The slot index plus Base is the ordinal: with Base 5, slot 2 is ordinal 7. A zero slot is a
  // gap in the numbering, not an export.
  for (DWORD i = 0; i < ex->NumberOfFunctions; ++i)
    if (functions[i]) out[ex->Base + i] = "";
  // Must follow the loop above, which would otherwise blank the names again. ordinals[i] is a slot
  // index without Base, hence the same addition.
  for (DWORD i = 0; i < ex->NumberOfNames; ++i)
    out[ex->Base + ordinals[i]] = reinterpret_cast<const char*>(base + names[i]);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: exportcheck <dll> <def>\n");
    return 2;
  }
  std::map<unsigned, DefEntry> def;
  // A .def without entries ends with status 2, as a usage or load error does; status 1 is kept for
  // mismatches.
  if (!ReadDef(argv[2], def) || def.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  HMODULE mod = LoadLibraryA(argv[1]);
  if (!mod) {
    std::fprintf(stderr, "cannot load %s (error %lu)\n", argv[1], GetLastError());
    return 2;
  }
  int faults = 0;
  auto exports = ReadExports(mod);
  for (auto& [ordinal, name] : exports)
    if (!def.count(ordinal)) {
      std::fprintf(stderr, "ordinal %u (%s) is exported but not in the .def\n", ordinal, name.c_str());
      ++faults;
    }
  for (auto& [ordinal, e] : def) {
    FARPROC byOrdinal = GetProcAddress(mod, MAKEINTRESOURCEA(ordinal));
    auto it = exports.find(ordinal);
    // The continue below also keeps the end iterator from being dereferenced by the name checks.
    if (!byOrdinal || it == exports.end()) {
      std::fprintf(stderr, "ordinal %u (%s) is missing\n", ordinal, e.name.c_str());
      ++faults;
      continue;
    }
    if (e.noname) {
      if (!it->second.empty()) {
        std::fprintf(stderr, "ordinal %u should have no name but is %s\n", ordinal, it->second.c_str());
        ++faults;
      }
    } else if (it->second != e.name || GetProcAddress(mod, e.name.c_str()) != byOrdinal) {
      std::fprintf(stderr, "ordinal %u: expected %s, found '%s'\n", ordinal, e.name.c_str(), it->second.c_str());
      ++faults;
    }
  }
  std::printf("%s: %zu exports checked, %d faults\n", argv[1], def.size(), faults);
  return faults ? 1 : 0;
}
