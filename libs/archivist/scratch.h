// A scratch folder for one test, made fresh and removed afterwards, named with its separator.
#pragma once
#include <string>

namespace archivist_test {

class Scratch {
 public:
  explicit Scratch(const char* name);
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  // The folder, ending in its separator ("\" under Windows, "/" natively).
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& item) const { return path_ + item; }

 private:
  std::string path_;
};

// Helpers on what a test left in a folder.
bool Exists(const std::string& path);
std::string Read(const std::string& path);
bool MakeFolder(const std::string& path);

}  // namespace archivist_test
