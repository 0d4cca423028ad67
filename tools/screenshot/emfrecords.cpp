/*
 * Lists what an enhanced metafile contains without drawing it. ReadEmfRecords enumerates the
 * records with no DC, and Collect counts lines, gathers pen colours and adds one entry per text to
 * five parallel vectors. A text record does not name its font, so Reader follows fonts as they are
 * created, selected and deleted. ReadEmfFileRecords does the same for a file and frees the handle;
 * HasText and HasTextPart search the code page texts, while AllTexts joins the ASCII ones.
 */
#include "emfrecords.h"

#include <map>

namespace {

// The records read so far, and the fonts met on the way: their heights by object index and the
// height of the one selected.
struct Reader {
  EmfRecords* r;
  std::map<DWORD, int> fontHeights;
  int fontHeight = 0;
};

int CALLBACK Collect(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data) {
  auto* reader = reinterpret_cast<Reader*>(data);
  EmfRecords* r = reader->r;
  switch (rec->iType) {
    case EMR_POLYLINE: case EMR_POLYLINE16: ++r->polylines; break;
    case EMR_LINETO: ++r->lines; break;
    case EMR_CREATEPEN: r->pens.push_back(reinterpret_cast<const EMRCREATEPEN*>(rec)->lopn.lopnColor); break;
    case EMR_EXTCREATEFONTINDIRECTW: {
      const auto* f = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(rec);
      const LONG h = f->elfw.elfLogFont.lfHeight;
      // The sign of lfHeight tells character height from cell height; it is dropped here, so -13
      // and 13 both give 13.
      reader->fontHeights[f->ihFont] = static_cast<int>(h < 0 ? -h : h);
      break;
    }
    case EMR_SELECTOBJECT: {
      const DWORD i = reinterpret_cast<const EMRSELECTOBJECT*>(rec)->ihObject;
      // The high bit marks a stock object. Stock pens and brushes are selected by the same record,
      // so only the stock fonts named here reset the height.
      if (i & 0x80000000u) {
        if (i == (0x80000000u | SYSTEM_FONT) || i == (0x80000000u | DEFAULT_GUI_FONT) ||
            i == (0x80000000u | ANSI_VAR_FONT) || i == (0x80000000u | ANSI_FIXED_FONT) ||
            i == (0x80000000u | OEM_FIXED_FONT) || i == (0x80000000u | SYSTEM_FIXED_FONT) ||
            i == (0x80000000u | DEVICE_DEFAULT_FONT))
          reader->fontHeight = 0;
      } else if (auto it = reader->fontHeights.find(i); it != reader->fontHeights.end()) {
        // Pens, brushes and fonts share one index space; an index absent from the font map leaves
        // the current height alone.
        reader->fontHeight = it->second;
      }
      break;
    }
    // A deleted index can be given to a pen or brush later, which must not be taken for the old
    // font.
    case EMR_DELETEOBJECT: reader->fontHeights.erase(reinterpret_cast<const EMRDELETEOBJECT*>(rec)->ihObject); break;
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: {
      const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
      const char* base = reinterpret_cast<const char*>(rec);
      std::string s, local;
      if (rec->iType == EMR_EXTTEXTOUTW) {
        const auto* w = reinterpret_cast<const wchar_t*>(base + t->emrtext.offString);
        for (DWORD i = 0; i < t->emrtext.nChars; ++i) s += static_cast<char>(w[i] < 128 ? w[i] : '?');
        // The first call measures, the second converts. With the length passed in, no terminator
        // is counted, and an empty text leaves local empty.
        const int n = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(t->emrtext.nChars), nullptr, 0, nullptr, nullptr);
        if (n > 0) {
          local.resize(static_cast<size_t>(n));
          WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(t->emrtext.nChars), local.data(), n, nullptr, nullptr);
        }
      } else {
        s.assign(base + t->emrtext.offString, t->emrtext.nChars);
        local = s;
      }
      // These five grow together, so that index i means the same text in each.
      r->texts.push_back(s);
      r->localTexts.push_back(local);
      r->textBounds.push_back(t->rclBounds);
      r->textAt.push_back(POINT{t->emrtext.ptlReference.x, t->emrtext.ptlReference.y});
      r->textFontHeights.push_back(reader->fontHeight);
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
  Reader reader{&r};
  if (emf) EnumEnhMetaFile(nullptr, emf, Collect, &reader, nullptr);
  return r;
}

EmfRecords ReadEmfFileRecords(const std::string& path) {
  HENHMETAFILE emf = GetEnhMetaFileA(path.c_str());
  EmfRecords r = ReadEmfRecords(emf);
  if (emf) DeleteEnhMetaFile(emf);
  return r;
}
