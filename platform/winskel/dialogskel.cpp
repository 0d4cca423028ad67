#include "platform/winskel/dialogskel.h"

#include <cctype>
#include <deque>
#include <mutex>

namespace winskel {

namespace {

std::mutex g_scriptLock;
std::deque<INT_PTR>& Script() {
  static std::deque<INT_PTR> answers;
  return answers;
}

bool TakeScripted(INT_PTR* answer) {
  std::lock_guard<std::mutex> hold(g_scriptLock);
  if (Script().empty()) return false;
  *answer = Script().front();
  Script().pop_front();
  return true;
}

// The resource directory of a loaded module, read as the loader laid it out.
const IMAGE_RESOURCE_DIRECTORY* ResourceRoot(HINSTANCE module, const BYTE** base) {
  *base = reinterpret_cast<const BYTE*>(module ? module : GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(*base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(*base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
  const IMAGE_DATA_DIRECTORY& d = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
  if (!d.VirtualAddress || !d.Size) return nullptr;
  return reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(*base + d.VirtualAddress);
}

const IMAGE_RESOURCE_DIRECTORY_ENTRY* Entries(const IMAGE_RESOURCE_DIRECTORY* d) {
  return reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(d + 1);
}

const IMAGE_RESOURCE_DIRECTORY* SubDirectory(const IMAGE_RESOURCE_DIRECTORY* root, const IMAGE_RESOURCE_DIRECTORY_ENTRY& e) {
  if (!e.DataIsDirectory) return nullptr;
  return reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(reinterpret_cast<const BYTE*>(root) + e.OffsetToDirectory);
}

// A resource name against an ASCII name, ignoring case.
bool SameName(const IMAGE_RESOURCE_DIRECTORY* root, const IMAGE_RESOURCE_DIRECTORY_ENTRY& e, const char* name) {
  if (!e.NameIsString) return false;
  const auto* s = reinterpret_cast<const IMAGE_RESOURCE_DIR_STRING_U*>(reinterpret_cast<const BYTE*>(root) + e.NameOffset);
  size_t i = 0;
  for (; i < s->Length; ++i) {
    const WCHAR c = s->NameString[i];
    const char n = name[i];
    if (!n || c > 0x7F || std::toupper(static_cast<unsigned char>(n)) != std::toupper(static_cast<int>(c))) return false;
  }
  return name[i] == 0;
}

const DLGTEMPLATE* WalkDialogs(HINSTANCE module, const char* name) {
  const BYTE* base = nullptr;
  const IMAGE_RESOURCE_DIRECTORY* root = ResourceRoot(module, &base);
  if (!root) return nullptr;
  const IMAGE_RESOURCE_DIRECTORY* dialogs = nullptr;
  const int types = root->NumberOfNamedEntries + root->NumberOfIdEntries;
  for (int i = 0; i < types && !dialogs; ++i)
    if (!Entries(root)[i].NameIsString && Entries(root)[i].Id == 5) dialogs = SubDirectory(root, Entries(root)[i]);  // RT_DIALOG
  if (!dialogs) return nullptr;
  for (int i = 0; i < dialogs->NumberOfNamedEntries; ++i) {
    if (!SameName(root, Entries(dialogs)[i], name)) continue;
    const IMAGE_RESOURCE_DIRECTORY* languages = SubDirectory(root, Entries(dialogs)[i]);
    if (!languages || languages->NumberOfNamedEntries + languages->NumberOfIdEntries < 1) return nullptr;
    const IMAGE_RESOURCE_DIRECTORY_ENTRY& first = Entries(languages)[0];
    if (first.DataIsDirectory) return nullptr;
    const auto* data = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(reinterpret_cast<const BYTE*>(root) + first.OffsetToData);
    return reinterpret_cast<const DLGTEMPLATE*>(base + data->OffsetToData);
  }
  return nullptr;
}

}  // namespace

const DLGTEMPLATE* FindDialogTemplate(HINSTANCE module, const char* name) {
  if (!name) return nullptr;
  if (HRSRC r = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_DIALOG)))
    if (HGLOBAL g = LoadResource(module, r)) return static_cast<const DLGTEMPLATE*>(LockResource(g));
  if (IS_INTRESOURCE(name)) return nullptr;
  return WalkDialogs(module, name);
}

INT_PTR DialogBoxByName(HINSTANCE module, const char* name, HWND owner, DLGPROC proc, LPARAM state) {
  const DLGTEMPLATE* t = FindDialogTemplate(module, name);
  if (!t) return -1;
  return DialogBoxIndirectParamA(module, t, owner, proc, state);
}

INT_PTR RunModalDialog(HINSTANCE module, const char* name, HWND owner, DLGPROC proc, LPARAM state) {
  INT_PTR answer = 0;
  if (TakeScripted(&answer)) return answer;
  return DialogBoxByName(module, name, owner, proc, state);
}

int ScriptDialogAnswer(INT_PTR answer) {
  std::lock_guard<std::mutex> hold(g_scriptLock);
  if (answer < 0) Script().clear();
  else Script().push_back(answer);
  return static_cast<int>(Script().size());
}

}  // namespace winskel
