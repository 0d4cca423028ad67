#include "scratch.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace archivist_test {

namespace fs = std::filesystem;

namespace {

// Test item names are code page 932 bytes; the file system takes them as the system's own
// narrow names (the ANSI code page under Windows, plain bytes natively).
fs::path Native(const std::string& path) {
#ifdef _WIN32
  int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, w.data(), n);
  w.resize(w.size() - 1);
  return fs::path(w);
#else
  return fs::path(path);
#endif
}

}  // namespace

Scratch::Scratch(const char* name) {
#ifdef _WIN32
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  path_ = std::string(temp) + "archivist-" + name + "-" + std::to_string(GetCurrentProcessId()) + "\\";
#else
  path_ = (fs::temp_directory_path() / ("archivist-" + std::string(name) + "-" + std::to_string(getpid()))).string() + "/";
#endif
  std::error_code ec;
  fs::remove_all(Native(path_), ec);
  fs::create_directories(Native(path_), ec);
}

Scratch::~Scratch() {
  std::error_code ec;
  fs::remove_all(Native(path_), ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(Native(path), ec);
}

std::string Read(const std::string& path) {
  std::ifstream in(Native(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool MakeFolder(const std::string& path) {
  std::error_code ec;
  return fs::create_directories(Native(path), ec) || fs::is_directory(Native(path), ec);
}

}  // namespace archivist_test
