/*
 * Gives access by number to the fields of MonitorState: a sorted table ties each id to a field, an
 * index kind, an access right and a side effect. SetProperty and GetProperty look up the row,
 * check access and index, and only then call its accessor, which answers the pointer and width
 * that Store or Load use. An accepted write raises s.changed, and the returned action code reports
 * a new cursor mode or value font to the caller. SetChannelWord writes three channel values
 * without going through the table.
 */
#include "properties.h"

#include <algorithm>

namespace brainwatch {

namespace {

// Builds an accessor that captures nothing and answers the address and width of one field. expr is
// evaluated with s and i in scope, so an index has to be checked before the call: a bad i would
// already form an address outside the array. The width comes from sizeof and not from the row's
// own bit count, so Store and Load follow the field's real type, provided it is 16 or 32 bits
// wide. The cast to void quiets the unused-parameter warning in rows without an index.
#define FIELD(expr) \
  [](MonitorState& s, int i) -> Property::Ref { \
    (void)i; \
    return Property::Ref{&(expr), uint8_t(sizeof(expr) * 8)}; \
  }

// Rows must stay in ascending id order, because FindProperty does a binary search; the gaps, such
// as 67 to 69, are unknown ids. Go by the field and not the name: BWP_CHINFO32 reaches colorIndex,
// for example. Ids 35 and 37 share cursorPos, but only 37 can be written. Row 17 has no accessor,
// so its effect must be handled without calling field. In rows 15 and 34 index 0 picks the first
// of two separate fields and index 1 the second.
const Property kProperties[] = {
    {1, "BWP_CHANGED", Index::None, 16, Access::ReadWrite, Effect::AlwaysOne, FIELD(s.changed)},
    {2, "BWP_CHCOUNTA", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.displayChannels)},
    {3, "BWP_CHCOUNT", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.channelCount)},
    {4, "BWP_SWEEPMODE", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.sweepMode)},
    {5, "BWP_MARKCHANNELS", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.markChannels)},
    {6, "BWP_RATE", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.baseRate)},
    {7, "BWP_PAGERATE", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.baseRate2)},
    {8, "BWP_FRAMEBYTES", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.frameBytes)},
    {9, "BWP_ADBITS", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.adBits)},
    {10, "BWP_COLORINDEX", Index::Table, 16, Access::ReadWrite, Effect::None, FIELD(s.colorIndexTable[i])},
    {11, "BWP_COLOR", Index::Table, 32, Access::ReadWrite, Effect::None, FIELD(s.colorTable[i])},
    {12, "BWP_CRTHEIGHT", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.crtHeightMm)},
    {13, "BWP_CALSIZE", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.calSizeMm)},
    {14, "BWP_OWNERVALUE14", Index::Pair, 32, Access::ReadWrite, Effect::LowWord, FIELD(s.ownerValue14[i])},
    {15, "BWP_MAG", Index::Pair, 32, Access::ReadWrite, Effect::NonZero, FIELD(*(i == 0 ? &s.magNum : &s.magDen))},
    {16, "BWP_PAGESPAN", Index::None, 32, Access::ReadOnly, Effect::None, FIELD(s.pageSpanSec)},
    {17, "BWP_CALCFACTORS", Index::None, 0, Access::WriteOnly, Effect::CalcFactors, nullptr},
    {18, "BWP_EPOCHTIME", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.epochSec)},
    {19, "BWP_PAGESTART", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.pageStart)},
    {20, "BWP_CHSHOW", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].shown)},
    {21, "BWP_CHTYPE", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].signalType)},
    {22, "BWP_CHCALEU", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].calEU)},
    {23, "BWP_CHCALVU", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].calVU)},
    {24, "BWP_CHCAL24", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].calMethod)},
    {25, "BWP_CHCALMEASURED", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].calMeasured)},
    {26, "BWP_CHSENS", Index::Channel, 32, Access::ReadWrite, Effect::SensBoth, FIELD(s.channels[i].sens)},
    {27, "BWP_CHOFFSETCAL", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].offsetCal)},
    {28, "BWP_CHOFFSETAD", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].offsetAD)},
    {29, "BWP_CHINFO32", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].colorIndex)},
    {30, "BWP_CHVALUEMODE", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].valueMode)},
    {31, "BWP_CHMARK", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].isMark)},
    {32, "BWP_CURSORMODE", Index::None, 16, Access::ReadWrite, Effect::CursorMode, FIELD(s.cursorMode)},
    {33, "BWP_CURSORPLACED", Index::None, 16, Access::ReadOnly, Effect::None, FIELD(s.cursorPlaced)},
    {34, "BWP_SELCHANNEL", Index::Pair, 32, Access::ReadOnly, Effect::None, FIELD(*(i == 0 ? &s.selChannel : &s.menuChannel))},
    {35, "BWP_AREASTART", Index::None, 32, Access::ReadOnly, Effect::NeedsCursor, FIELD(s.cursorPos)},
    {36, "BWP_AREAEND", Index::None, 32, Access::ReadOnly, Effect::NeedsCursor, FIELD(s.areaEnd)},
    {37, "BWP_CURSORPOS", Index::None, 32, Access::ReadWrite, Effect::NeedsCursor, FIELD(s.cursorPos)},
    {38, "BWP_FIXSCALETIME", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.fixScaleTimeMs)},
    {39, "BWP_FIXSCALEAMP", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.fixScaleAmpUv)},
    {40, "BWP_SHOWLABEL", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.showLabel)},
    {41, "BWP_OWNERWORD41", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.ownerWord41)},
    {42, "BWP_OWNERWORD42", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.ownerWord42)},
    {43, "BWP_MARKMODE", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.markMode)},
    {44, "BWP_SHOWGRID", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.timeGridMode)},
    {45, "BWP_SHOWCALVALUE", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.showCalValue)},
    {46, "BWP_SHOWFIXSCALE", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.showFixScale)},
    {47, "BWP_MENUCURSORS", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuCursors)},
    {48, "BWP_CURSORBRACKET", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.cursorBracket)},
    {49, "BWP_SHOWEPOCHGRID", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.showEpochGrid)},
    {50, "BWP_P50", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.cursorValueOffered)},
    {51, "BWP_CURSORVALUE", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.cursorValueShown)},
    {52, "BWP_SWEEPMARKERS", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.sweepMarkers)},
    {53, "BWP_P53", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuCalibration)},
    {54, "BWP_CLIP", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.clipTraces)},
    {55, "BWP_LABELCHCOLOR", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.labelChannelColour)},
    {56, "BWP_CHLABELALARM", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].labelAlarm)},
    {57, "BWP_BRACKETLENGTH", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.bracketLength)},
    {58, "BWP_MARKTEXTMSG", Index::None, 16, Access::WriteOnly, Effect::None, FIELD(s.markTextMessage)},
    {59, "BWP_CHLEVELVALUE", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].levelValue)},
    {60, "BWP_PANELP60", Index::Panel, 32, Access::ReadWrite, Effect::None, FIELD(s.panels[i].positionPercent)},
    {61, "BWP_PANELP61", Index::Panel, 32, Access::ReadWrite, Effect::None, FIELD(s.panels[i].heightPercent)},
    {62, "BWP_PANELP62", Index::Panel, 16, Access::ReadWrite, Effect::None, FIELD(s.panels[i].panelKind)},
    {63, "BWP_PANELP63", Index::Panel, 32, Access::ReadWrite, Effect::None, FIELD(s.panels[i].defaultEventMs)},
    {64, "BWP_PANELP64", Index::Panel, 32, Access::ReadWrite, Effect::None, FIELD(s.panels[i].minEventMs)},
    {65, "BWP_PANELP65", Index::Panel, 16, Access::ReadWrite, Effect::None, FIELD(s.panels[i].presetCode)},
    {66, "BWP_CHLABELBACK", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].labelBackground)},
    {70, "BWP_LANGUAGE", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.language)},
    {71, "BWP_SWEEPLINE", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.sweepLine)},
    {72, "BWP_FULLSCALE", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.fullScale)},
    {73, "BWP_MENUVIEWMAG", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuViewMag)},
    {74, "BWP_POSLINE", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.positionLineSample)},
    {75, "BWP_WRAPNOTIFY", Index::None, 16, Access::ReadWrite, Effect::WrapOrLevel1, FIELD(s.wrapNotify)},
    {76, "BWP_CHLEVEL2", Index::Channel, 32, Access::ReadOnly, Effect::None, FIELD(s.channels[i].level2)},
    {77, "BWP_CHSTEPMIN", Index::Channel, 32, Access::ReadOnly, Effect::None, FIELD(s.channels[i].stepMin)},
    {78, "BWP_CHSTEPMAX", Index::Channel, 32, Access::ReadOnly, Effect::None, FIELD(s.channels[i].stepMax)},
    {80, "BWP_CHAUTOBASE", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].autoBase)},
    {81, "BWP_HGRID", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.horizontalGrid)},
    {82, "BWP_MENUCLIPCOPY", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuClipcopy)},
    {83, "BWP_SHOWSELDURATION", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.showSelDuration)},
    {84, "BWP_BACKEPOCHGRID", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.backEpochGrid)},
    {85, "BWP_MENUPAGETIME", Index::None, 16, Access::WriteOnly, Effect::None, FIELD(s.menuPageTime)},
    {86, "BWP_REQPAGESPAN", Index::None, 32, Access::ReadOnly, Effect::None, FIELD(s.requestedPageSpanSec)},
    {87, "BWP_VALUEDIVISION", Index::None, 32, Access::ReadWrite, Effect::None, FIELD(s.valueDivision)},
    {88, "BWP_P88", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuValueDivision)},
    {89, "BWP_MENUSENS", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuChannelSens)},
    {90, "BWP_MENUVALUEMODE", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuValueMode)},
    {91, "BWP_MENUBASELINE", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuBaseline)},
    {92, "BWP_CHBASELINEMENU", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].baselineMenu)},
    {93, "BWP_CHAMPGRID", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].ampGrid)},
    {94, "BWP_SHOWAMPGRID", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuAmpGrid)},
    {95, "BWP_AREAMENU", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.areaMenuEnabled)},
    {96, "BWP_CHPANELLINK", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].panelLink)},
    {97, "BWP_COLORBYSUBTYPE", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.colourBySubtype)},
    {98, "BWP_PANELSYNC", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.panelSync)},
    {100, "BWP_CAPTIONCOLOR", Index::Caption, 32, Access::WriteOnly, Effect::None, FIELD(s.captionTextColors[i])},
    {101, "BWP_CAPTIONBACK", Index::Caption, 32, Access::WriteOnly, Effect::None, FIELD(s.captionBackColors[i])},
    {110, "BWP_CHOVERLAY1", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].overlaySpecs[0])},
    {111, "BWP_CHOVERLAY2", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].overlaySpecs[1])},
    {112, "BWP_CHOVERLAY3", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].overlaySpecs[2])},
    {114, "BWP_CHOVERLAY4", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].overlaySpecs[3])},
    {120, "BWP_CHCLEARBASELINE", Index::Channel, 32, Access::WriteOnly, Effect::ClearBaseline, FIELD(s.channels[i].baseline)},
    {121, "BWP_AUTOSENSSPAN", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].typeWord)},
    {122, "BWP_AUTOGAIN", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.autoGain)},
    {123, "BWP_WAVEPOS", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.positionAdjust)},
    {124, "BWP_TRACEMARGIN", Index::None, 32, Access::WriteOnly, Effect::None, FIELD(s.traceMargin)},
    {125, "BWP_P125", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.gestures)},
    {126, "BWP_LEGCHANNELS", Index::Four, 32, Access::ReadWrite, Effect::None, FIELD(s.legChannels[i])},
    {127, "BWP_P127", Index::None, 16, Access::WriteOnly, Effect::None, FIELD(s.wheelNotify)},
    {130, "BWP_ANNOTATIONS", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.annotationsOn)},
    {131, "BWP_ANNOTPOS", Index::None, 32, Access::ReadOnly, Effect::PlusPageStart, FIELD(s.annotEditPos)},
    {132, "BWP_ANNOTHEIGHT", Index::None, 32, Access::ReadOnly, Effect::None, FIELD(s.annotEditHeightPct)},
    {133, "BWP_ANNOTINDEX", Index::None, 32, Access::ReadOnly, Effect::PlusOne, FIELD(s.annotEditIndex)},
    {134, "BWP_OWNERWORD134", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.ownerWord134)},
    {140, "BWP_MENUMANUALEVENT", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuManualEvent)},
    {141, "BWP_CLIPTYPE", Index::Table, 16, Access::ReadWrite, Effect::None, FIELD(s.clipByType[i])},
    {142, "BWP_MENULEVEL", Index::None, 16, Access::ReadWrite, Effect::None, FIELD(s.menuLevelMeasure)},
    {143, "BWP_CHLEVELMODE", Index::Channel, 16, Access::ReadWrite, Effect::None, FIELD(s.channels[i].levelMeasureMode)},
    {144, "BWP_CHOWNERVALUE144", Index::Channel, 32, Access::ReadWrite, Effect::None, FIELD(s.channels[i].ownerValue144)},
    {145, "BWP_VALUEFONT", Index::None, 32, Access::WriteOnly, Effect::ValueFont, FIELD(s.valueFontSize)},
    {150, "BWP_CHVALUEOFFSET", Index::Channel, 32, Access::ReadOnly, Effect::None, FIELD(s.channels[i].valueOffset)},
    {151, "BWP_CHVALUEDIVISOR", Index::Channel, 32, Access::ReadOnly, Effect::None, FIELD(s.channels[i].valueOffsetDivisor)},
    {160, "BWP_AREAMENUCOUNT", Index::None, 16, Access::WriteOnly, Effect::None, FIELD(s.areaMenuCount)},
    {161, "BWP_AREAMENUID", Index::None, 16, Access::WriteOnly, Effect::None, FIELD(s.areaMenuId)},
    {162, "BWP_AREAMENUTARGET", Index::None, 32, Access::WriteOnly, Effect::None, FIELD(s.areaMenuTarget)},
};

#undef FIELD

}  // namespace

// The span views a static array, so it stays valid for the whole run and the caller owns nothing.
std::span<const Property> PropertyTable() { return kProperties; }

// Answers null for an id that has no row, which both SetProperty and GetProperty test before
// anything else.
const Property* FindProperty(int id) {
  auto it = std::lower_bound(std::begin(kProperties), std::end(kProperties), id,
                             [](const Property& p, int v) { return p.id < v; });
  // lower_bound stops at the first row whose id is not smaller, so a match still has to be
  // confirmed: 67 stops at row 70 and gives null. An id of 163 runs to the end, which must be
  // tested first because it cannot be dereferenced.
  return it != std::end(kProperties) && it->id == id ? it : nullptr;
}

// The number of valid indexes, so an index is good from 0 up to one less than the answer. The
// switch has no default label, which lets a compiler warn when a new Index value is not handled
// here.
int IndexLimit(Index kind) {
  switch (kind) {
    case Index::Channel: return kChannels;
    case Index::Table: return kColors;
    case Index::Panel: return kPanels;
    case Index::Caption: return kCaptions;
    case Index::Pair: return 2;
    case Index::Four: return 4;
    case Index::None: break;
  }
  return 1;
}

namespace {

// Writes at the width the accessor reported. A 32-bit store into a 16-bit field would run over its
// neighbour.
void Store(const Property::Ref& r, int32_t v) {
  // Just the low 16 bits are kept: 65537 is stored as 1 and -1 as 65535.
  if (r.bits == 16) *static_cast<uint16_t*>(r.p) = uint16_t(v);
  else *static_cast<int32_t*>(r.p) = v;
}

// The 16-bit fields are widened without a sign, so a -1 written through Store reads back as 65535,
// while a 32-bit field gives -1 again.
int32_t Load(const Property::Ref& r) {
  return r.bits == 16 ? int32_t(*static_cast<const uint16_t*>(r.p)) : *static_cast<const int32_t*>(r.p);
}

}  // namespace

// Writes one property and answers the action the caller has to follow up, or kActNone. Refusals
// are silent: the return value does not tell a refused write from an ordinary one.
uint32_t SetProperty(MonitorState& s, int id, int index, int32_t value) {
  const Property* p = FindProperty(id);
  // An unknown or read-only id leaves the whole state alone, changed included.
  if (!p || p->access == Access::ReadOnly) return kActNone;
  uint32_t act = kActNone;
  const bool indexed = p->index != Index::None && p->effect != Effect::WrapOrLevel1;
  // This has to be settled before the switch, whose cases use index on the arrays unchecked. Rows
  // without an index accept any number, as their accessors ignore it.
  const bool inRange = !indexed || (index >= 0 && index < IndexLimit(p->index));
  // Id 20 with channel -1 stores nothing yet raises changed; id 15 with index 2 leaves even that
  // flag as it was.
  if (!inRange) {
    // A bad magnification index is not even a change.
    if (p->effect != Effect::NonZero) s.changed = 1;
    return kActNone;
  }
  switch (p->effect) {
    // Nothing is stored here, since the assignment after the switch sets changed to 1 whatever the
    // value. Writing 0 to id 1 therefore does not clear the flag.
    case Effect::AlwaysOne: break;
    // The field is 32 bits wide, so Store alone would keep the upper half; the mask turns 0x12345
    // into 0x2345.
    case Effect::LowWord: Store(p->field(s, index), value & 0xFFFF); break;
    case Effect::NonZero:
      // A zero is dropped so that neither part of the Mag fraction can become 0 through this call.
      // The old value stays, but changed is still raised.
      if (value != 0) Store(p->field(s, index), value);
      break;
    // Index and value play no part. Writing calEU or calVU does not update the factor, so id 17
    // has to be written after them.
    case Effect::CalcFactors:
      for (int c = 0; c < UsedChannels(s); ++c) {
        MonitorChannel& ch = s.channels[c];
        // Hidden channels and those with a calVU of 0 keep their old factor. The casts avoid
        // integer division: 50 / 100 has to give 0.5 and not 0.
        if (ch.shown && ch.calVU != 0) ch.unitsPerCount = float(ch.calEU) / float(ch.calVU);
      }
      break;
    // sensCopy follows every sens written here, so the two agree after the call; a direct Store
    // would update sens alone.
    case Effect::SensBoth:
      s.channels[index].sens = value;
      s.channels[index].sensCopy = value;
      break;
    // The value is ignored: any write to id 120 sets the channel's baseline to 0.
    case Effect::ClearBaseline: s.channels[index].baseline = 0; break;
    case Effect::CursorMode:
      Store(p->field(s, index), value);
      // A cursor placed in the previous mode no longer counts, so ids 35 to 37 read 0 until one is
      // placed again. This happens even when the same mode is written twice.
      s.cursorPlaced = 0;
      act = kActCursorMode;
      break;
    case Effect::ValueFont:
      Store(p->field(s, index), value);
      // Only the size is recorded here; the action code tells the caller that it was set.
      act = kActValueFont;
      break;
    // Effects that matter only for reading end up here as plain stores. Writing id 37 sets
    // cursorPos without marking the cursor as placed, and writing id 75 sets wrapNotify.
    default: Store(p->field(s, index), value); break;
  }
  // Reached by every write that passed the checks, whether or not the stored value differs from
  // the old one.
  s.changed = 1;
  return act;
}

// Reads one property, adjusted by the row's effect. Unknown ids, write-only ids and bad indexes
// all give 0, which a caller cannot tell from a stored 0.
int32_t GetProperty(const MonitorState& cs, int id, int index) {
  const Property* p = FindProperty(id);
  // The test for a missing accessor keeps a row like 17 from being called through null, whatever
  // its access right.
  if (!p || p->access == Access::WriteOnly || !p->field) return 0;
  MonitorState& s = const_cast<MonitorState&>(cs);  // the accessors only point; reading changes nothing
  // Id 75 has two meanings: a write goes to wrapNotify, while a read answers level1 of the channel
  // given as index. Its row says Index::None, so the general check below would let any index pass;
  // the channel is therefore checked here.
  if (p->effect == Effect::WrapOrLevel1)
    return index >= 0 && index < kChannels ? s.channels[index].level1 : 0;
  // The accessor forms an address from index, so the range has to be tested before it is called.
  if (p->index != Index::None && (index < 0 || index >= IndexLimit(p->index))) return 0;
  const int32_t v = Load(p->field(s, index));
  switch (p->effect) {
    // Clearing cursorPlaced leaves the old numbers in cursorPos and areaEnd; this keeps them from
    // being reported as a current position.
    case Effect::NeedsCursor: return s.cursorPlaced ? v : 0;
    // annotEditPos counts from the start of the page: 1000 on a page with pageStart 6000 reads as
    // 7000.
    case Effect::PlusPageStart: return v + s.pageStart;
    // Shifts the index to count from 1, so that -1, the value for a new annotation, reads as 0 and
    // entry 0 reads as 1.
    case Effect::PlusOne: return v + 1;
    default: return v;
  }
}

// Sets one of three value-offset words of a channel. It is the way to write words 150 and 151,
// which SetProperty refuses because their rows are read-only; word 152 has no row, so GetProperty
// answers 0 for it.
void SetChannelWord(MonitorState& s, int word, int channel, int32_t value) {
  if (word < 150 || word > 152) return;
  // Raised before the channel is checked, so a bad channel still counts as a change, as a bad
  // index does for most ids in SetProperty. A word outside 150 to 152 does not.
  s.changed = 1;
  if (channel < 0 || channel >= kChannels) return;
  MonitorChannel& c = s.channels[channel];
  if (word == 150) c.valueOffset = value;
  else if (word == 151) c.valueOffsetDivisor = value;
  else if (word == 152) c.valueOffsetScale = value;
}

}  // namespace brainwatch
