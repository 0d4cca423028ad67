// Event sounds through the wave-out device: one sound at a time, loaded with the volume level
// applied to its samples, played from a buffer that stays until the device reports it done.
#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/somnara/panels/eventpanel.h"
#include "app/somnara/mainwindow/skeleton.h"
#include "app/somnara/viewer.h"
#include "app/somnara/panels/wavefile.h"
#include "platform/file.h"

namespace somnara {

namespace {

// The one header that describes the sound buffer to the device.
WAVEHDR g_header;

// The header is handed back before its buffer goes, and the device stopped before both.
void StopDevice(EventMedia& m) {
  if (!m.device) return;
  waveOutReset(m.device);
  if (g_header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(m.device, &g_header, sizeof g_header);
  waveOutClose(m.device);
  m.device = nullptr;
}

void FreeBuffer(EventMedia& m) {
  if (m.device && (g_header.dwFlags & WHDR_PREPARED)) {
    waveOutReset(m.device);
    waveOutUnprepareHeader(m.device, &g_header, sizeof g_header);
  }
  std::free(m.buffer);
  m.buffer = nullptr;
  g_header.lpData = nullptr;
  g_header.dwFlags = 0;
}

// The whole file read into memory: its size is checked before anything is allocated.
bool ReadWhole(const char* path, std::vector<uint8_t>* out) {
  plat::File f;
  if (!f.Open(path, plat::OpenMode::Read)) return false;
  const int64_t size = f.Size();
  constexpr int64_t kLargest = int64_t{1} << 30;  // a second of CD sound is 176 kB; a GB is no event sound
  if (size <= 0 || size > kLargest) return false;
  out->resize(static_cast<size_t>(size));
  return f.ReadAt(0, out->data(), out->size());
}

}  // namespace

int16_t SoundQueryDevice(HWND, PlateRecord* rec) {
  rec->media.waveDevices = static_cast<int16_t>(waveOutGetNumDevs());
  WAVEOUTCAPSA caps;
  return waveOutGetDevCapsA(0, &caps, sizeof caps) == MMSYSERR_NOERROR ? 1 : 0;
}

int16_t SoundLoadWave(HWND main, PlateRecord* rec, const char* path) {
  EventMedia& m = rec->media;
  if (m.waveDevices <= 0) return 0;
  StopDevice(m);
  std::vector<uint8_t> file;
  if (!path || !ReadWhole(path, &file)) return 0;
  FreeBuffer(m);
  WaveSound s;
  if (ParseWave(file.data(), file.size(), &s) != WaveResult::Ok) return 0;
  m.format = s.format;
  m.format.extraSize = 0;
  m.dataSize = s.dataSize;
  m.frames = s.frames;
  m.buffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(s.dataSize) + 256, 1));
  if (!m.buffer) return 0;
  std::memcpy(m.buffer, file.data() + s.dataOffset, s.dataSize);
  ScaleWave(m.buffer, s.dataSize, m.format, m.frames, rec->s.voiceLevel);
  WAVEFORMATEX f{};
  f.wFormatTag = m.format.formatTag;
  f.nChannels = m.format.channels;
  f.nSamplesPerSec = m.format.samplesPerSec;
  f.nAvgBytesPerSec = m.format.avgBytesPerSec;
  f.nBlockAlign = m.format.blockAlign;
  f.wBitsPerSample = m.format.bitsPerSample;
  f.cbSize = 0;
  if (waveOutOpen(&m.device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(main), 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR) {
    m.device = nullptr;
    return 0;
  }
  g_header = WAVEHDR{};
  g_header.dwBufferLength = m.dataSize;
  g_header.dwLoops = 1;
  g_header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  m.soundLoaded = 1;
  m.deviceVolume = 0xFF00FF00u;
  waveOutSetVolume(m.device, m.deviceVolume);
  return 1;
}

void SoundPlay(HWND, PlateRecord* rec) {
  EventMedia& m = rec->media;
  if (!m.buffer || !m.device) return;
  g_header.lpData = reinterpret_cast<LPSTR>(m.buffer);
  g_header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  if (waveOutPrepareHeader(m.device, &g_header, sizeof g_header) != MMSYSERR_NOERROR) return;
  if (waveOutWrite(m.device, &g_header, sizeof g_header) != MMSYSERR_NOERROR)
    waveOutUnprepareHeader(m.device, &g_header, sizeof g_header);
}

void SoundDeviceReport(HWND main, HWAVEOUT from, int flag) {
  PlateRecord* rec = StateOf<PlateRecord>(main);
  if (!rec || from != rec->media.device) return;
  SoundRelease(main, flag);
}

void SoundRelease(HWND main, int flag) {
  PlateRecord* rec = StateOf<PlateRecord>(main);
  if (!rec) return;
  EventMedia& m = rec->media;
  if (flag == 0) m.soundLoaded = 0;
  if (!m.soundLoaded) FreeBuffer(m);
}

}  // namespace somnara

namespace somnara {

void EventMediaStart(HWND main, PlateRecord* rec) {
  EventMedia& m = rec->media;
  m.cursor = -1;
  SoundQueryDevice(main, rec);
  if (rec->s.avControl && ImageLibLoad(0) == 0) m.imageAvailable = 1;
}

void EventMediaStop(HWND main, PlateRecord* rec) {
  EventMedia& m = rec->media;
  if (m.avWindow && IsWindow(m.avWindow)) DestroyWindow(m.avWindow);
  m.avWindow = nullptr;
  SoundRelease(main, 0);
  StopDevice(m);
  ImageLibFree();
  m.imageAvailable = 0;
}

}  // namespace somnara
