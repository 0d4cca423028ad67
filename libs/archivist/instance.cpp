// The instance record, its item-coded accessors and the owner's notifications.
#include <cstring>
#include <memory>
#include <new>

#include "dbase.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "platform/rows.h"
#include "platform/livehandles.h"

namespace archivist {

namespace {

// Set of the instances that exist now. ARCHIVISTCreateInfo adds to it, and Live looks handles up
// in it.
std::unordered_set<DBaseInfo*>& LiveInstances() { return plat::LiveHandles<DBaseInfo>(); }

// The function that posts to the owner window; while it is null, NotifyOwner does nothing.
PostCall g_post = nullptr;

enum class Width { k16, k32 };

// One row per info item: where it lives and whether a read shows it.
struct InfoItem {
  // The accessors cast the address from field according to width, so a row's width must match the
  // real size of its member, or a write would spill into its neighbour or fill only half of it.
  int16_t item;
  Width width;
  bool readable;
  void* (*field)(DBaseInfo&);
};

// The lambda captures nothing, so it converts to the plain function pointer that InfoItem holds.
#define DB_FIELD(f) [](DBaseInfo& i) -> void* { return &i.f; }
// DBI_DELETEBACKUP can be set but not read back: ARCHIVISTGetInfo answers 0 for it whatever it
// holds.
const InfoItem kInfoItems[] = {
    {DBI_LANGUAGE, Width::k16, true, DB_FIELD(language)},
    {DBI_OPENMODE, Width::k16, true, DB_FIELD(openMode)},
    {DBI_FILETYPES, Width::k16, true, DB_FIELD(fileTypes)},
    {DBI_READONLY, Width::k16, true, DB_FIELD(readOnly)},
    {DBI_FOLDER, Width::k32, true, DB_FIELD(folder)},
    {DBI_IMAGEDELETE, Width::k16, true, DB_FIELD(imageDelete)},
    {DBI_DELETEBACKUP, Width::k16, false, DB_FIELD(deleteBackup)},
    {DBI_LISTALLOC, Width::k32, true, DB_FIELD(listAlloc)},
    {DBI_LISTCOUNT, Width::k32, true, DB_FIELD(listCount)},
    {DBI_ITEM12, Width::k32, true, DB_FIELD(item12)},
    {DBI_AUTOSCAN, Width::k16, true, DB_FIELD(autoScan)},
};
#undef DB_FIELD

const InfoItem* FindInfoItem(int16_t item) { return plat::FindRow(kInfoItems, &InfoItem::item, item); }

// The text field of an item and index, or nullptr when the item or index does not exist.
char* TextField(DBaseInfo& info, int16_t item, int16_t index) {
  // Only DBT_DATAFOLDER looks at index and checks its range; the other items ignore it.
  switch (item) {
    case DBT_INIPATH: return info.iniPath;
    case DBT_DATAFOLDER:
      return index >= 0 && index < DBT_DATAFOLDER_COUNT ? info.dataFolders[index] : nullptr;
    case DBT_FILEPATH: return info.filePath;
    case DBT_EXPORTPATH: return info.exportPath;
    case DBT_SELECTED: return info.selected;
    case DBT_ITEM11: return info.item11;
    default: return nullptr;
  }
}

}  // namespace

// The handle is the record's address. It is looked up by value before anything is read through it,
// so a null or already deleted handle gives nullptr without touching memory.
DBaseInfo* Live(HDBASEINFO h) {
  auto* info = reinterpret_cast<DBaseInfo*>(h);
  if (!info || !LiveInstances().count(info)) return nullptr;
  return info;
}

void SetPoster(PostCall post) { g_post = post; }

// The code travels in the high word of the first message parameter, so code 3 is posted as
// 0x30000, with the low word and the second parameter zero.
void NotifyOwner(const DBaseInfo& info, uint16_t code) {
  if (!info.owner || !info.ownerMessage || !g_post) return;
  g_post(info.owner, info.ownerMessage, static_cast<uintptr_t>(code) << 16, 0);
}

}  // namespace archivist

using archivist::DBaseInfo;
using archivist::Guarded;
using archivist::Live;

extern "C" {

HDBASEINFO WINAPI ARCHIVISTCreateInfo(const char* iniPath) {
  return Guarded<HDBASEINFO>(nullptr, [&]() -> HDBASEINFO {
    // A settings path that does not fit its field is refused rather than cut.
    if (iniPath && std::strlen(iniPath) > plat::kMaxPath) return nullptr;
    auto info = std::unique_ptr<DBaseInfo>(new (std::nothrow) DBaseInfo{});
    if (!info) return nullptr;
    info->sizeStamp = archivist::kSizeStamp;
    info->self = info.get();
    info->language = 1;
    if (iniPath) plat::CopyText932(info->iniPath, sizeof info->iniPath, iniPath);
    // Registration comes before release: if the insert throws, the unique_ptr still owns the
    // record and frees it.
    archivist::LiveInstances().insert(info.get());
    return reinterpret_cast<HDBASEINFO>(info.release());
  });
}

// The answer is null whether or not the handle was live, so callers can assign it back to their
// handle. ForgetWindowOwner needs the record and therefore runs before it is freed.
HDBASEINFO WINAPI ARCHIVISTDeleteInfo(HDBASEINFO h) {
  return Guarded<HDBASEINFO>(nullptr, [&]() -> HDBASEINFO {
    DBaseInfo* info = Live(h);
    if (!info) return nullptr;
    archivist::ForgetWindowOwner(*info);
    plat::FreeLive(info);
    return nullptr;
  });
}

// Answers 1 when stored and 0 for a dead handle or unknown item. A 16-bit item keeps only the low
// half of value: 65537 is stored as 1, and -1 reads back as 65535.
int32_t WINAPI ARCHIVISTSetInfo(HDBASEINFO h, int16_t item, int32_t, int32_t value) {
  DBaseInfo* info = Live(h);
  const archivist::InfoItem* row = archivist::FindInfoItem(item);
  if (!info || !row) return 0;
  void* field = row->field(*info);
  if (row->width == archivist::Width::k16)
    *static_cast<uint16_t*>(field) = static_cast<uint16_t>(value);
  else
    *static_cast<int32_t*>(field) = value;
  return 1;
}

// Zero is also the answer for a dead handle, an unknown item or one that is not readable, so it
// cannot be told from a stored 0.
int32_t WINAPI ARCHIVISTGetInfo(HDBASEINFO h, int16_t item, int32_t) {
  DBaseInfo* info = Live(h);
  const archivist::InfoItem* row = archivist::FindInfoItem(item);
  if (!info || !row || !row->readable) return 0;
  void* field = row->field(*info);
  if (row->width == archivist::Width::k16) return *static_cast<uint16_t*>(field);
  return *static_cast<int32_t*>(field);
}

int32_t WINAPI ARCHIVISTSetTextInfo(HDBASEINFO h, int16_t item, int16_t index, const char* text) {
  DBaseInfo* info = Live(h);
  if (!info) return 0;
  char* field = archivist::TextField(*info, item, index);
  if (!field) return 0;
  // Null text clears the field. The same limit applies to whichever field TextField returns, so
  // each must have room for kTextSize bytes.
  plat::CopyText932(field, archivist::kTextSize, text ? text : "");
  return 1;
}

int16_t WINAPI ARCHIVISTGetTextInfo(HDBASEINFO h, int16_t item, int16_t index, char* buffer) {
  if (!buffer) return 0;
  // Emptied first, so a dead handle or unknown item leaves the caller an empty string. The copy
  // below may use up to kTextSize bytes of the buffer.
  buffer[0] = 0;
  DBaseInfo* info = Live(h);
  if (!info) return 0;
  const char* field = archivist::TextField(*info, item, index);
  if (!field) return 0;
  return static_cast<int16_t>(plat::CopyText932(buffer, archivist::kTextSize, field));
}

// A null owner or a zero message turns the notifications off, since NotifyOwner needs both.
void WINAPI ARCHIVISTSetMsgWnd(HDBASEINFO h, HWND owner, uint32_t message) {
  DBaseInfo* info = Live(h);
  if (!info) return;
  info->owner = owner;
  info->ownerMessage = message;
}

}  // extern "C"
