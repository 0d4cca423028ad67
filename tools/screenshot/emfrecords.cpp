#include "emfrecords.h"

namespace {

int CALLBACK Collect(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data) {
  auto* r = reinterpret_cast<EmfRecords*>(data);
  switch (rec->iType) {
    case EMR_POLYLINE: case EMR_POLYLINE16: ++r->polylines; break;
    case EMR_LINETO: ++r->lines; break;
    case EMR_CREATEPEN: r->pens.push_back(reinterpret_cast<const EMRCREATEPEN*>(rec)->lopn.lopnColor); break;
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: {
      const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
      const char* base = reinterpret_cast<const char*>(rec);
      std::string s, local;
      if (rec->iType == EMR_EXTTEXTOUTW) {
        const auto* w = reinterpret_cast<const wchar_t*>(base + t->emrtext.offString);
        for (DWORD i = 0; i < t->emrtext.nChars; ++i) s += static_cast<char>(w[i] < 128 ? w[i] : '?');
        const int n = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(t->emrtext.nChars), nullptr, 0, nullptr, nullptr);
        if (n > 0) {
          local.resize(static_cast<size_t>(n));
          WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(t->emrtext.nChars), local.data(), n, nullptr, nullptr);
        }
      } else {
        s.assign(base + t->emrtext.offString, t->emrtext.nChars);
        local = s;
      }
      r->texts.push_back(s);
      r->localTexts.push_back(local);
      break;
    }
    default: break;
  }
  return 1;
}

}  // namespace

std::string EmfRecords::AllTexts() const {
  std::string s;
  for (const std::string& t : texts) s += t + "|";
  return s;
}

bool EmfRecords::HasText(const std::string& text) const {
  for (const std::string& t : localTexts)
    if (t == text) return true;
  return false;
}

bool EmfRecords::HasTextPart(const std::string& part) const {
  for (const std::string& t : localTexts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

EmfRecords ReadEmfRecords(HENHMETAFILE emf) {
  EmfRecords r;
  if (emf) EnumEnhMetaFile(nullptr, emf, Collect, &r, nullptr);
  return r;
}

EmfRecords ReadEmfFileRecords(const std::string& path) {
  HENHMETAFILE emf = GetEnhMetaFileA(path.c_str());
  EmfRecords r = ReadEmfRecords(emf);
  if (emf) DeleteEnhMetaFile(emf);
  return r;
}
