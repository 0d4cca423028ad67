/*
 * Keeps one folder under the system's temporary directory for the life of a Scratch object: the
 * constructor empties and creates it, the destructor removes it. Paths stay plain strings and pass
 * through Native before they reach a file call.
 */
#include "scratch.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace archivist_test {

namespace fs = std::filesystem;

fs::path Native(const std::string& path) { return archivist::NativePath(path); }

Scratch::Scratch(const char* name) {
#ifdef _WIN32
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  path_ = std::string(temp) + "archivist-" + name + "-" + std::to_string(GetCurrentProcessId()) + "\\";
#else
  // The process id keeps test programs running side by side apart; two objects with one name in
  // one process would share a folder.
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
  // create_directories answers false for a folder that already exists, so the second check turns
  // that case into success.
  return fs::create_directories(Native(path), ec) || fs::is_directory(Native(path), ec);
}

}  // namespace archivist_test
