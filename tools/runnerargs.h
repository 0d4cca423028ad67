// The engine runners' command line: options that take a value (each given once), switches, one
// recording path, --help; and their one-line refusal on stderr. Each runner keeps its own
// options, usage text and exit codes.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>

namespace runner_args {

struct ValueOption {
  const char* name;
  std::string* value;  // empty until given
};
struct Switch {
  const char* name;
  bool* on;
  bool once;  // given twice: a usage error
};

enum class Read { Ok, Help, Bad };

// Every argument read in turn: a value option takes the next argument (a second time, or with
// none left, it is a usage error), a switch turns on, --help or -h asks for the usage, the first
// argument that is no option is the recording; anything else is a usage error.
inline Read ReadArguments(int argc, char** argv, std::initializer_list<ValueOption> values,
                          std::initializer_list<Switch> switches, std::string* recording) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* value = nullptr;
    for (const ValueOption& v : values)
      if (arg == v.name) value = v.value;
    const Switch* turned = nullptr;
    for (const Switch& s : switches)
      if (arg == s.name && !(s.once && *s.on)) turned = &s;
    if (value && i + 1 < argc && value->empty()) {
      *value = argv[++i];
    } else if (turned) {
      *turned->on = true;
    } else if (arg == "--help" || arg == "-h") {
      return Read::Help;
    } else if (!value && !arg.empty() && arg[0] != '-' && recording->empty()) {
      *recording = arg;
    } else {
      return Read::Bad;
    }
  }
  return Read::Ok;
}

// "PROGRAM: MESSAGE" on stderr; the runners' exit code for bad input.
inline int Fail(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  return 1;
}

}  // namespace runner_args
