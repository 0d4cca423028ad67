/*
 * Replays an enhanced metafile onto a memory bitmap and notes the device pixels at which its
 * polylines and texts land. PlaceEmfFile sizes the page from the metafile's frame and enumerates
 * the records with a Walk that carries the DC and the growing page. Visit converts a record's
 * points first and plays the record after, so that changes of mapping reach the records that
 * follow.
 */
#include "emfplace.h"

namespace {

struct Walk {
  HDC dc;
  PlacedPage* page;
};

POINT ToPixels(HDC dc, POINT p) {
  LPtoDP(dc, &p, 1);
  return p;
}

// Serves 32-bit and 16-bit points alike. The bounds hold the extreme coordinates themselves, not
// one past them: points (2,5) and (9,3) give left 2, top 3, right 9, bottom 5.
template <typename Pt>
void AddPolyline(Walk& w, const Pt* pts, DWORD n) {
  PlacedPolyline line;
  line.points.reserve(n);
  for (DWORD i = 0; i < n; ++i) line.points.push_back(ToPixels(w.dc, POINT{pts[i].x, pts[i].y}));
  if (line.points.empty()) return;
  line.bounds = RECT{line.points[0].x, line.points[0].y, line.points[0].x, line.points[0].y};
  for (const POINT& p : line.points) {
    line.bounds.left = std::min(line.bounds.left, p.x);
    line.bounds.right = std::max(line.bounds.right, p.x);
    line.bounds.top = std::min(line.bounds.top, p.y);
    line.bounds.bottom = std::max(line.bounds.bottom, p.y);
  }
  w.page->polylines.push_back(std::move(line));
}

int CALLBACK Visit(HDC dc, HANDLETABLE* table, const ENHMETARECORD* rec, int handles, LPARAM data) {
  Walk& w = *reinterpret_cast<Walk*>(data);
  // The point is taken before the record plays: the transform is the one the record draws with.
  switch (rec->iType) {
    case EMR_POLYLINE: {
      const auto* r = reinterpret_cast<const EMRPOLYLINE*>(rec);
      AddPolyline(w, r->aptl, r->cptl);
      break;
    }
    case EMR_POLYLINE16: {
      const auto* r = reinterpret_cast<const EMRPOLYLINE16*>(rec);
      AddPolyline(w, r->apts, r->cpts);
      break;
    }
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: {
      // Both text records share one layout, so this cast reads either; offString counts bytes from
      // the start of the record.
      const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
      const char* base = reinterpret_cast<const char*>(rec);
      PlacedText out;
      if (rec->iType == EMR_EXTTEXTOUTW) {
        const auto* s = reinterpret_cast<const wchar_t*>(base + t->emrtext.offString);
        for (DWORD i = 0; i < t->emrtext.nChars; ++i) out.text += static_cast<char>(s[i] < 128 ? s[i] : '?');
      } else {
        out.text.assign(base + t->emrtext.offString, t->emrtext.nChars);
      }
      out.at = ToPixels(w.dc, POINT{t->emrtext.ptlReference.x, t->emrtext.ptlReference.y});
      w.page->texts.push_back(std::move(out));
      break;
    }
    default: break;
  }
  PlayEnhMetaFileRecord(dc, table, rec, static_cast<UINT>(handles));
  return 1;
}

}  // namespace

PlacedPage PlaceEmfFile(const std::string& path, int width) {
  PlacedPage page;
  HENHMETAFILE emf = GetEnhMetaFileA(path.c_str());
  if (!emf) return page;
  ENHMETAHEADER head{};
  GetEnhMetaFileHeader(emf, sizeof head, &head);
  // Only the ratio of the frame matters: 21000 by 29700 at width 1000 gives height 1414.
  const long fw = head.rclFrame.right - head.rclFrame.left, fh = head.rclFrame.bottom - head.rclFrame.top;
  const int height = fw > 0 ? static_cast<int>(static_cast<long long>(width) * fh / fw) : width;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
  if (dc && bmp && width > 0 && height > 0) {
    HGDIOBJ old = SelectObject(dc, bmp);
    page.width = width, page.height = height;
    Walk w{dc, &page};
    RECT r{0, 0, width, height};
    EnumEnhMetaFile(dc, emf, Visit, &w, &r);
    // GDI does not delete a bitmap that is still selected, so the old one goes back first.
    SelectObject(dc, old);
  }
  if (bmp) DeleteObject(bmp);
  if (dc) DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DeleteEnhMetaFile(emf);
  return page;
}
