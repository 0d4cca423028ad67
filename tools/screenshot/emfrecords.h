// The records of an enhanced metafile as tests look at them: each record's type in order, and
// the texts of its text records as code page bytes of the process.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct EmfRecords {
  std::vector<DWORD> types;
  std::vector<std::string> texts;

  int Count(DWORD type) const {
    int n = 0;
    for (DWORD t : types) n += t == type;
    return n;
  }
  bool Has(const std::string& text) const {
    for (const std::string& t : texts)
      if (t == text) return true;
    return false;
  }
  bool HasPart(const std::string& part) const {
    for (const std::string& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
};

inline int CALLBACK CollectEmfRecord(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data) {
  auto* r = reinterpret_cast<EmfRecords*>(data);
  r->types.push_back(rec->iType);
  if (rec->iType != EMR_EXTTEXTOUTA && rec->iType != EMR_EXTTEXTOUTW) return 1;
  const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
  const char* base = reinterpret_cast<const char*>(rec);
  if (rec->iType == EMR_EXTTEXTOUTA) {
    r->texts.emplace_back(base + t->emrtext.offString, t->emrtext.nChars);
    return 1;
  }
  const wchar_t* w = reinterpret_cast<const wchar_t*>(base + t->emrtext.offString);
  char bytes[1024] = {};
  const int n = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(t->emrtext.nChars), bytes, sizeof bytes - 1,
                                    nullptr, nullptr);
  r->texts.emplace_back(bytes, n > 0 ? n : 0);
  return 1;
}

// Every record of emf (none for a null handle).
inline EmfRecords RecordsOfEmf(HENHMETAFILE emf) {
  EmfRecords r;
  if (emf) EnumEnhMetaFile(nullptr, emf, CollectEmfRecord, &r, nullptr);
  return r;
}
