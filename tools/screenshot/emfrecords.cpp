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
      std::string s;
      if (rec->iType == EMR_EXTTEXTOUTW) {
        const auto* w = reinterpret_cast<const wchar_t*>(base + t->emrtext.offString);
        for (DWORD i = 0; i < t->emrtext.nChars; ++i) s += static_cast<char>(w[i] < 128 ? w[i] : '?');
      } else {
        s.assign(base + t->emrtext.offString, t->emrtext.nChars);
      }
      r->texts.push_back(s);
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
