/*
 * Copies a stretch of the open recording into a new wave file, one frame per second of signal.
 * WaveOutRun drives it: WaveOutWriteFile creates the file and its header blocks, WaveOutWritePage
 * appends the seconds of the hub's current page, and WaveOutCloseFile ends it. The file handle and
 * running counts pass between them in CutOutState. Everything goes to a temporary file first,
 * which replaces the target only after it has been closed and read back. Channels are chosen by
 * Written in each step, so that their numbers agree throughout the file.
 */
#include "app/somnara/export/cutout.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file.h"
#include "platform/mbcs.h"

namespace somnara {

namespace {

int32_t DaysIn(int32_t year, int32_t month) {
  switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return year % 4 == 0 ? 29 : 28;
  }
  return 31;
}

// The display channels written, in display order: the flagged ones whose type is above 0.
bool Written(const ViewChannel& vc) { return vc.cutOut != 0 && vc.type > 0; }

// The index is both the place of this text and, from the low 16 bits of the library's answer, the
// place of the next one. A null text is stored as an empty string.
void SetText(HBIOFILE f, int32_t* index, int32_t length, int32_t id, const char* text) {
  const int32_t count = SIGSTORESetTextBuffer(f, nullptr, *index, length, id, text ? text : "");
  *index = count & 0xFFFF;
}

// The calls share one running index, so their order is the order of the texts in the file. Its
// final value goes to PSGFILECreateTextInfo, which has to come last.
bool WriteSubject(HBIOFILE f, const Subject& sub) {
  char birth[32], age[32], height[32], weight[32];
  std::snprintf(birth, sizeof birth, "%04u.%02u.%02u  ", unsigned(sub.birthYear), unsigned(sub.birthMonth),
                unsigned(sub.birthDay));
  std::snprintf(age, sizeof age, "%uY%02uM   ", unsigned(sub.ageYears), unsigned(sub.ageMonths));
  std::snprintf(height, sizeof height, "%i     ", sub.height10);
  std::snprintf(weight, sizeof weight, "%i     ", sub.weight1000);
  int32_t n = 0;
  SetText(f, &n, 20, 11, sub.id);
  SetText(f, &n, 32, 13, sub.name1);
  SetText(f, &n, 32, 14, sub.name2);
  SetText(f, &n, 10, 22, birth);
  SetText(f, &n, 4, 21, sub.sex);
  SetText(f, &n, 8, 23, age);
  SetText(f, &n, 6, 24, height);
  SetText(f, &n, 8, 25, weight);
  SetText(f, &n, 80, 101, "");
  SetText(f, &n, 40, 104, sub.department);
  SetText(f, &n, 32, 105, sub.reqDoctor);
  SetText(f, &n, 32, 106, sub.technician);
  SetText(f, &n, 32, 107, sub.readerDoctor);
  SetText(f, &n, 80, 201, sub.medication);
  for (int k = 0; k < 5; ++k) SetText(f, &n, 128, 301 + k, sub.comment[k]);
  return PSGFILECreateTextInfo(f, nullptr, 130, n) != 0;
}

// Types that the hub cannot describe are skipped without using up an entry number, so the entries
// run on from 1 without gaps. A negative count is taken as no types, and the block is still
// created.
bool WriteEventTypes(HRECORDHUB hub, HBIOFILE f) {
  const int32_t c = RECORDHUBGetInfo(hub, RHINFO_EVENT_TYPE_COUNT, 0);
  const int32_t types = c < 0 ? 0 : c;
  PSGFILECreateEventTable(f, 0, 1, types + 10, 32);
  int32_t entry = 1;
  for (int32_t i = 0; i < types; ++i) {
    int32_t code = 0;
    char label[128] = {};
    if ((RECORDHUBGetEventInfo(hub, i, &code, label) & 0xFFFF) == 0) continue;
    // Cuts the label to 31 characters and the terminator.
    label[31] = 0;
    PSGFILESetEventTableInfo(f, 0, entry++, code, label);
  }
  return PSGFILECreateEventInfo(f) != 0;
}

// Handles the first written channel of type 15 and ignores later ones. Having no such channel, or
// one without levels, counts as success, because there is nothing to store.
bool WritePositionLevels(HRECORDHUB hub, const RecordingView& view, HBIOFILE f, int32_t e) {
  const ViewChannel* pattern = view.Pattern();
  int32_t before = 0;
  for (int32_t j = 0; j < view.displayChannels && j < kViewChannels; ++j) {
    if (!Written(pattern[j])) continue;
    if (pattern[j].type == 15) {
      // The number in the new file counts only written channels, while the hub channel comes from
      // the display position. With an event channel and two written channels ahead, this one is
      // number 3.
      const int32_t ch = e + before, hubCh = view.HubChannel(j);
      int32_t levels = RECORDHUBGetChInfo(hub, RHCH_LABEL_COUNT, hubCh);
      if (levels <= 0) return true;
      if (levels > 15) levels = 15;
      // The first call sets the number of levels; the calls in the loop then fill them one by one.
      PSGFILESetNonLinearInfo(f, 0, 1, ch, 0, levels, 0, nullptr);
      for (int32_t k = 0; k < levels; ++k) {
        char label[64] = {};
        RECORDHUBGetChTextEx(hub, RHCHTEXT_VALUE_LABEL, hubCh, k, label);
        label[23] = 0;
        PSGFILESetNonLinearInfo(f, 0, 2, ch, k, RECORDHUBGetChInfoEx(hub, RHCH_LABEL_A, hubCh, k),
                                RECORDHUBGetChInfoEx(hub, RHCH_LABEL_B, hubCh, k), label);
      }
      return PSGFILECreateNonLineaInfo(f, ch) != 0;
    }
    ++before;
  }
  return true;
}

// Channel 0 is the event channel if there is one, and the written channels follow from e on.
// WritePositionLevels and WaveOutWritePage count the same way, so a change to the numbering has to
// be made in all three.
void WriteChannelList(HRECORDHUB hub, const RecordingView& view, const CutOutState& s, HBIOFILE f, int32_t e) {
  // The low cut is kept as the frequency, so that the new file reads back the same filter; the
  // time constant beside it is what a reader shows when it shows time constants.
  const int32_t G = (view.showTc == 0 ? 6 : 4) & ~2;
  if (e == 1) {
    PSGFILESetFrameChText(f, 0, 1, 0, "Event");
    PSGFILESetFrameChText(f, 0, 2, 0, "");
    const int32_t items[][2] = {{2, 0}, {3, 1}, {4, RECORDHUBGetChInfo(hub, RHCH_SAMPLE_RATE, 0)},
                                {6, 50}, {7, 50}, {9, 0}, {8, 0}, {12, 0}, {11, 10}, {13, 0}, {14, 0},
                                {23, 0}, {24, 0}, {29, 0}, {1, G}};
    for (const auto& it : items) PSGFILESetFrameChInfo(f, 0, it[0], 0, it[1]);
  }
  const ViewChannel* pattern = view.Pattern();
  int32_t c = e;
  for (int32_t j = 0; j < view.displayChannels && j < kViewChannels; ++j) {
    const ViewChannel& vc = pattern[j];
    if (!Written(vc)) continue;
    PSGFILESetFrameChText(f, 0, 1, c, vc.label);
    PSGFILESetFrameChText(f, 0, 2, c, vc.unit);
    // Filtered samples already carry the display filter, so its cuts are stored as the recording's
    // own and the display items 23, 24 and 29 become 0. A display high cut of 35000 is stored as
    // 35.
    const int32_t lowCut = s.filtered ? vc.dispLowCut : vc.recLowCut;
    // Our channel records keep the recording's high cut in hertz, the display's in 0.001 Hz.
    const int32_t highCut = s.filtered ? vc.dispHighCut / 1000 : vc.recHighCut;
    const int32_t items[][2] = {{2, c}, {3, vc.type}, {4, vc.rate}, {6, vc.calEU}, {7, vc.calVU},
                                {9, vc.vuOffset}, {8, vc.euOffset}, {12, LowCutTimeConstant(lowCut)},
                                {11, lowCut}, {13, highCut},
                                {23, s.filtered ? 0 : vc.dispLowCut}, {24, s.filtered ? 0 : vc.dispHighCut / 1000},
                                {29, s.filtered ? 0 : vc.dispHighCut}, {14, vc.sensitivity}, {1, G},
                                {20, 0}, {21, 0}, {22, 0}};
    for (const auto& it : items) PSGFILESetFrameChInfo(f, 0, it[0], c, it[1]);
    ++c;
  }
  // Clears the slots of display channels that were not written. With an event channel and 5 of 8
  // channels written, c stands at 6 here and slots 6, 7 and 8 are cleared.
  for (; c < e + view.displayChannels; ++c) {
    PSGFILESetFrameChInfo(f, 0, 2, c, 0);
    PSGFILESetFrameChInfo(f, 0, 3, c, 0);
  }
}

// The new file read back before it replaces anything: its frame data must hold every frame the
// run wrote (a record the disk refused leaves a shorter file behind).
bool HoldsFrames(const char* path, int32_t frames) {
  HBIOFILE h = SIGSTOREOpenBioFile(path, BIOFILE_READ, 1);
  if (!h) return false;
  bool ok = PSGFILEReadRecordInfo(h, 0) && PSGFILEReadFrameInfo(h, 0) && PSGFILEGetWaveInfo(h, 0, 4) == frames;
  // Both values must be fetched before the handle is closed; they are used only if the checks
  // above held.
  const int64_t first = PSGFILEGetWaveInfo(h, 0, 8), record = PSGFILEGetWaveInfo(h, 0, 5);
  SIGSTORECloseBioFile(h);
  plat::File file;
  // The size has to reach past the last frame: 10 frames of 1000 bytes from offset 4096 need at
  // least 4096 + 10000 + 16 = 14112 bytes. The product is 64-bit because record is.
  ok = ok && record > 0 && file.Open(path, plat::OpenMode::Read) && file.Size() >= first + frames * record + 16;
  return ok;
}

}  // namespace

// Types 16 to 19, those above 20 and those below 1 give 0.
int16_t CutOutPreset(int32_t type) { return (type >= 1 && type <= 15) || type == 20 ? 1 : 0; }

// Adds at most one day, so the start must lie before the second midnight after the recording's
// date. From 23:30 an offset of 3600 gives 84600 + 3600 = 88200, past 86400; on 31 December the
// day, month and year then all roll over.
void CutOutDate(int32_t year, int32_t month, int32_t day, int32_t startOfDay, int32_t offsetSeconds, int32_t* y,
                int32_t* m, int32_t* d) {
  *y = year, *m = month, *d = day;
  if (int64_t{startOfDay} + offsetSeconds < 86400) return;
  if (++*d > DaysIn(year, month)) {
    *d = 1;
    if (++*m > 12) {
      *m = 1;
      ++*y;
    }
  }
}

// Takes the cut in 0.001 Hz and gives 1 / (2 pi f) in milliseconds, rounded down: 300 is 0.3 Hz
// and gives 530. Zero means no cut and is returned before the division.
int32_t LowCutTimeConstant(int32_t x) {
  if (x == 0) return 0;
  return static_cast<int32_t>(1000.0 / (x * 0.001 * 6.283185308));
}

// Returns -1 when there is no usable point; a cursor of 0 counts as not set. With a page start of
// 1000, a cursor of 450 and a rate of 200, a whole second gives 1000 + 200 * 2 = 1400, otherwise
// 1450.
int32_t CursorPoint(int32_t pageStart, int32_t cursor, int32_t rate, int64_t totalSamples, bool wholeSecond) {
  if (cursor == 0 || pageStart < 0 || rate <= 0) return -1;
  if (int64_t{cursor} + pageStart >= totalSamples) return -1;
  return wholeSecond ? pageStart + rate * (cursor / rate) : pageStart + cursor;
}

// Returns 1 once all header blocks are written. After a 0 the caller must still call
// WaveOutCloseFile, since the file may have been left open in the state.
int32_t WaveOutWriteFile(HRECORDHUB hub, const RecordingView& view, CutOutState& s, const char* filePath) {
  const ViewChannel* pattern = view.Pattern();
  int32_t n = 0;
  // Counted with the same test as the later loops, so the channel total in the header matches the
  // channels that follow.
  for (int32_t j = 0; j < view.displayChannels && j < kViewChannels; ++j) n += Written(pattern[j]);
  if (view.displayChannels <= 0 || n == 0) return 0;
  const int32_t e = view.eventChannels ? 1 : 0;
  const int32_t R = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  if (R <= 0) return 0;
  s.framesWritten = 0, s.frameLength = 1, s.totalLength = 0, s.channels = n;
  HBIOFILE f = SIGSTOREOpenBioFile(filePath, BIOFILE_CREATE, 4);
  if (!f) return 0;
  const int32_t info[][2] = {{1, 1}, {2, 110}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
  for (const auto& it : info) SIGSTORESetInfo(f, it[0], it[1]);
  if (!PSGFILECreateBaseHeader(f) || PSGFILEStartRecordWave(f) < 0) {
    // The state does not hold the handle yet, so it has to be closed here.
    SIGSTORECloseBioFile(f);
    return 0;
  }
  // From here on the state owns the handle, and the failure returns below leave closing to
  // WaveOutCloseFile.
  s.file = f;
  int16_t t[4] = {};
  RECORDHUBGetPointToTime(hub, s.startPoint, t);
  const int32_t startOfDay = view.start[3] * 3600 + view.start[4] * 60 + view.start[5];
  int32_t y, m, d;
  CutOutDate(view.start[0], view.start[1], view.start[2], startOfDay, s.startPoint / R, &y, &m, &d);
  // The hour is taken modulo 24, because the date beside it already accounts for a start after
  // midnight.
  const int32_t wave[][2] = {{1, 1}, {2, n + e}, {3, 1}, {20, 0}, {21, R}, {13, t[0] % 24}, {14, t[1]}, {15, t[2]},
                             {10, y}, {11, m}, {12, d}, {22, view.mainsFrequency}};
  for (const auto& it : wave) PSGFILESetWaveInfo(f, 0, it[0], it[1]);
  // Every block must reach the file: the library answers 0 for one that did not.
  if (!PSGFILECreateWaveInfo(f) || !WriteSubject(f, view.subject) || !WriteEventTypes(hub, f) ||
      !WritePositionLevels(hub, view, f, e))
    return 0;
  WriteChannelList(hub, view, s, f, e);
  if (!PSGFILECreateFrameChInfo(f) || !PSGFILECreateUserChInfo(f) || PSGFILECreateFrameBuf(f, 1) <= 0) return 0;
  PSGFILEUpdateWaveInfo(f, 0);
  return SIGSTOREUpdateDirectory(f) ? 1 : 0;
}

// Writes up to P seconds of the page the hub currently holds, so the caller must have moved the
// hub first. Returns 1 to go on with the next page, 2 on failure and 3 when second E is reached.
int32_t WaveOutWritePage(HRECORDHUB hub, const RecordingView& view, CutOutState& s, int32_t P, int32_t E) {
  HBIOFILE f = s.file;
  if (!f) return 2;
  const int32_t R = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  const int32_t pageSeconds = RECORDHUBGetInfo(hub, RHINFO_PAGE_SECONDS, 0);
  if (R <= 0 || P <= 0) return 2;
  const int32_t e = view.eventChannels ? 1 : 0;
  const ViewChannel* pattern = view.Pattern();
  std::vector<int16_t> events;
  int32_t result = 1;
  for (int32_t k = 0; k < P && k < pageSeconds; ++k) {
    if (e) {
      const int32_t F0 = RECORDHUBGetChInfo(hub, RHCH_SAMPLE_RATE, 0);
      const int16_t* buf = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(hub, 0, RHWAVE_PAGE));
      if (buf && F0 > 0 && F0 <= R) {
        // The writer steps R / F0 source samples per stored one: the second's codes are spread
        // to base-rate positions first, so that it reads only this second of the page.
        const int32_t step = R / F0;
        events.assign(static_cast<size_t>(F0) * step, 0);
        // With a base rate of 200 and 50 event samples a second the step is 4, so code 3 lands at
        // position 12 and the positions between stay 0.
        for (int32_t i = 0; i < F0; ++i) events[static_cast<size_t>(i) * step] = buf[int64_t{k} * F0 + i];
        PSGFILESetFramePointEvent(f, 0, 1, 0, 2, 1, events.data());
      }
    }
    int32_t c = e;
    for (int32_t j = 0; j < view.displayChannels && j < kViewChannels; ++j) {
      const ViewChannel& vc = pattern[j];
      if (!Written(vc)) continue;
      const int32_t hubCh = view.HubChannel(j);
      const int32_t F = RECORDHUBGetChInfo(hub, RHCH_SAMPLE_RATE, hubCh);
      const int16_t* buf = static_cast<const int16_t*>(
          RECORDHUBGetWaveBufHandle(hub, hubCh, s.filtered ? RHWAVE_FILTERED : RHWAVE_RAW));
      // Samples are passed on only if the hub's rate is the one written in the channel list.
      // Second k of the page starts at k * F.
      if (buf && F > 0 && F == vc.rate) PSGFILESetFramePointWaveEx(f, 1, 0, 1, c, 2, buf + int64_t{k} * F);
      // Advances even when no samples were passed, so the channels after it keep their numbers.
      ++c;
    }
    if (PSGFILESaveFrameWave(f, 1) != 1) {
      result = 2;  // the frame did not reach the file
      break;
    }
    ++s.framesWritten;
    ++s.currentSecond;
    // Length in base-rate samples: 30 frames at 200 make 6000.
    s.totalLength = s.framesWritten * R;
    // E itself is not written. From second 10 with E at 12, seconds 10 and 11 go out and the
    // counter then stands at 12.
    if (s.currentSecond >= E) {
      result = 3;
      break;
    }
  }
  // Brings the length and directory in the file up to date after each page. A failure here
  // overrides even a reached end.
  if (PSGFILEUpdateWaveInfo(f, s.totalLength) != s.totalLength || !SIGSTOREUpdateDirectory(f)) return 2;
  return result;
}

// Does nothing and returns 0 if no file is open. The handle is closed even when ending the
// recording fails, and clearing it keeps a second call from closing it again.
int32_t WaveOutCloseFile(CutOutState& s) {
  if (!s.file) return 0;
  const bool ended = PSGFILEEndRecordWave(s.file) > 0;
  SIGSTORECloseBioFile(s.file);
  s.file = nullptr;
  return ended ? 1 : 0;
}

int32_t WaveOutRun(HRECORDHUB hub, const RecordingView& view, CutOutState& s, const char* path, ExportUi& ui,
                   CutOutPlugins& plugins) {
  // The open recording cannot be its own cut-out: it is being read while the new file is made.
  if (!path || (view.openMode != 0 && plat::CompareNoCase932(path, view.path) == 0)) return 0;
  // Once the notice is open, every return below has to close it.
  if (!ui.OpenNotice()) return 0;
  // The two points may have been set in either order; the state keeps them sorted from here on.
  if (s.startPoint > s.endPoint) {
    const int32_t t = s.startPoint;
    s.startPoint = s.endPoint;
    s.endPoint = t;
  }
  plat::SaveTransaction target(path);
  // The transaction's own file is closed first, as the library opens the temporary path by name.
  if (!target.ok() || !target.CloseFile() || !WaveOutWriteFile(hub, view, s, target.temp_path().c_str())) {
    WaveOutCloseFile(s);
    ui.CloseNotice();
    return 0;
  }
  ui.Progress("");
  const int32_t P = RECORDHUBGetInfo(hub, RHINFO_PAGE_SECONDS, 0);
  const int32_t R = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  // The divisions rely on WaveOutWriteFile having refused a rate of 0 or less.
  plugins.Started(path, s.startPoint / R, s.endPoint / R);
  int16_t t[4] = {};
  const int32_t S = RECORDHUBGetPointToTime(hub, s.startPoint, t);
  const int32_t E = ExportEndSecond(RECORDHUBGetPointToTime(hub, s.endPoint, t), s.endPoint, R);
  s.currentSecond = S;
  // A page length of 0 must count as failure, since the loop advances by P and would not move on.
  bool complete = false, failed = P <= 0;
  for (int32_t sec = S; sec <= E && !failed;) {
    // The first page is reached by a jump to the start second, the later ones by paging on. A
    // refused move leaves complete false, so the target is not replaced.
    const bool read = sec == S ? RECORDHUBJumpTimeControl(hub, S) != 0 : RECORDHUBPageControl(hub, RHPAGE_NEXT) != 0;
    if (!read) break;
    // If both points fall in the same second, one frame is still written: with S and E at 5 the
    // end becomes 6.
    const int32_t r = WaveOutWritePage(hub, view, s, P, E > S ? E : S + 1);
    if (r == 2) failed = true;
    if (r == 3) {
      complete = true;
      break;
    }
    sec += P;
    char text[32];
    // Shows the position in the recording, not the time converted so far: second 150 reads as 2
    // minutes.
    std::snprintf(text, sizeof text, "Convert=%imin", sec / 60);
    ui.Progress(text);
  }
  plugins.Done();
  ui.Progress(nullptr);
  // Must come before the check and the commit, because HoldsFrames opens the finished file again
  // by its path.
  const bool closed = WaveOutCloseFile(s) == 1;
  // A run that stopped before its end second leaves the old file (if any) as it was.
  const bool ok = complete && !failed && closed && HoldsFrames(target.temp_path().c_str(), s.framesWritten) &&
                  target.Commit();
  ui.CloseNotice();
  return ok ? 1 : 0;
}

}  // namespace somnara
