// One table of private-profile cases, run natively against our implementation and in the
// cross build under Wine against Win32 itself, so that ours is held to the real behaviour.
// Where Wine's Win32 answers otherwise than Windows does, the row says why and carries
// Wine's answer, which is expected under _WIN32 only.
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/failingsteps.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

enum class Op { kGet, kGetInt, kWrite };

// Where the file of a case lives.
enum class Where {
  kFolder,     // <case folder>/t.ini
  kNoFolder,   // in a folder that does not exist
  kPath259,    // a path of exactly 259 bytes: the longest the system accepts
  kPath260,    // one byte longer: refused
};

struct Expect {
  uint32_t ret;
  // kGet: the leading bytes of the buffer (filled with '~' before the call);
  // kWrite: the whole file afterwards, nullopt when there must be no file.
  std::optional<std::string> out = std::nullopt;
};

const std::optional<std::string> kNoFile = std::nullopt;

struct IniCase {
  const char* name;
  std::optional<std::string> file;  // initial text, kNoFile for none
  Op op;
  const char* section = nullptr;
  const char* key = nullptr;
  const char* text = nullptr;  // kGet: the default; kWrite: the value
  int32_t int_default = 0;     // kGetInt
  uint32_t size = 64;          // kGet: the buffer size
  Where where = Where::kFolder;
  Expect want = {};
  // Set where Wine's Win32 differs from documented Windows: why, and what Wine answers.
  const char* wine_differs = nullptr;
  Expect wine = {};
  bool needs_cp932 = false;  // the row is about double-byte characters of code page 932
};

const std::string kSettings =
    "; review suite settings\r\n"
    "[General]\r\n"
    "Name=Somnara\r\n"
    "Spaced  =   padded value  \r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";Commented=hidden\r\n"
    "Quoted=\"  in quotes  \"\r\n"
    "Single='single'\r\n"
    "Lonely=\"\r\n"
    "Half=\"open\r\n"
    "Twice=1\r\n"
    "Twice=2\r\n"
    "[ Display ]\r\n"
    "Width=640\r\n";

const std::string kLists =
    "[s1]\r\n"
    "name1=val1\r\n"
    "name2=\r\n"
    "name3\r\n"
    ";c=1\r\n"
    "name4=val4\r\n"
    "[ s2 ]\r\n"
    "[s3]\r\n";

const std::string kNumbers =
    "[n]\r\n"
    "dec=42\r\n"
    "neg=-1\r\n"
    "plus=+7\r\n"
    "hex=0x10\r\n"
    "tail= 12abc\r\n"
    "word=abc\r\n"
    "wrap=4294967297\r\n"
    "nwrap=-4294967297\r\n"
    "quoted=\"33\"\r\n";

// Section 表ゾ (0x95 0x5C, 0x83 0x5D: trail bytes '\' and ']'), key ア (0x83 0x41), value あ.
const std::string kCp932 = "[\x95\x5C\x83\x5D]\r\n\x83\x41=\x82\xA0\r\n";

const std::string kLong(5000, 'v');

const std::string kApps =
    "[App1]\r\n"
    "key1=string1\r\n"
    "key2=string2\r\n"
    "key3=string3\r\n"
    "[App2]\r\n"
    "key4=string4\r\n";

// Wine's A functions convert a cut list from its Unicode buffer and write only up to the
// first of the two terminators; Windows writes both.
constexpr const char* kWineListTail =
    "Wine leaves the last byte of a cut list unwritten (only one terminator)";

// Windows edits the lines it has to and keeps the others as they were.
constexpr const char* kWineRewrites =
    "Wine rewrites the file from its parsed form: blank lines go, and 'x = 1' becomes 'x=1'";

const IniCase kCases[] = {
    // Missing file, section, key; defaults.
    {.name = "missing file gives the default", .file = kNoFile, .op = Op::kGet,
     .section = "General", .key = "Name", .text = "fallback", .want = {8, "fallback\0"s}},
    {.name = "NULL default gives an empty string", .file = kNoFile, .op = Op::kGet,
     .section = "General", .key = "Name", .text = nullptr, .want = {0, "\0"s}},
    {.name = "missing section gives the default", .file = kSettings, .op = Op::kGet,
     .section = "Nowhere", .key = "Name", .text = "dflt", .want = {4, "dflt\0"s}},
    {.name = "missing key gives the default", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Missing", .text = "dflt", .want = {4, "dflt\0"s}},
    {.name = "default loses its trailing blanks", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Missing", .text = "dflt  ", .want = {4, "dflt\0"s}},

    // Reading values.
    {.name = "plain value", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Name", .text = "dflt", .want = {7, "Somnara\0"s}},
    {.name = "section and key names ignore case", .file = kSettings, .op = Op::kGet,
     .section = "gENERAL", .key = "NAME", .text = "dflt", .want = {7, "Somnara\0"s}},
    {.name = "names and values are trimmed", .file = kSettings, .op = Op::kGet,
     .section = " General ", .key = "  spaced ", .text = "dflt", .want = {12, "padded value\0"s}},
    {.name = "blanks inside the brackets are trimmed", .file = kSettings, .op = Op::kGet,
     .section = "display", .key = "width", .text = "dflt", .want = {3, "640\0"s}},
    {.name = "empty value is empty, not the default", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Empty", .text = "dflt", .want = {0, "\0"s}},
    {.name = "key line without '=' is no key", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "NoEquals", .text = "dflt", .want = {4, "dflt\0"s}},
    {.name = "comment line is no key", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Commented", .text = "dflt", .want = {4, "dflt\0"s}},
    {.name = "first of two equal keys wins", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "twice", .text = "dflt", .want = {1, "1\0"s}},
    {.name = "double quotes are stripped, blanks inside kept", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Quoted", .text = "dflt", .want = {13, "  in quotes  \0"s}},
    {.name = "single quotes are stripped", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Single", .text = "dflt", .want = {6, "single\0"s}},
    {.name = "a lone quote stays", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Lonely", .text = "dflt", .want = {1, "\"\0"s}},
    {.name = "an unmatched quote stays", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Half", .text = "dflt", .want = {5, "\"open\0"s}},
    {.name = "value cut to the buffer", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Name", .text = "dflt", .size = 5, .want = {4, "Somn\0"s}},
    {.name = "value that just fits", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Name", .text = "dflt", .size = 8, .want = {7, "Somnara\0"s}},
    {.name = "quoted value that just fits", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Single", .text = "dflt", .size = 7, .want = {6, "single\0"s},
     .wine_differs = "Wine drops the closing quote after copying, which cuts one more byte when the "
                     "unquoted value fills the buffer exactly",
     .wine = {5, "singl\0"s}},
    {.name = "size 1 gives an empty string", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Name", .text = "dflt", .size = 1, .want = {0, "\0"s}},
    {.name = "size 0 leaves the buffer alone", .file = kSettings, .op = Op::kGet,
     .section = "General", .key = "Name", .text = "dflt", .size = 0, .want = {0, "~"s}},
    {.name = "LF line endings read alike", .file = "[a]\nk=v\nx = y \n", .op = Op::kGet,
     .section = "a", .key = "x", .text = "dflt", .want = {1, "y\0"s}},
    // A CR ends its line even alone, and a NUL ends a name or value: whatever a NUL parts from
    // its line end or hides behind it reads as the system reads it.
    {.name = "a lone CR ends its line", .file = "[a]\r\nk=1\rj=2\r\n", .op = Op::kGet, .section = "a",
     .key = "k", .text = "dflt", .want = {1, "1\0"s}},
    {.name = "the line after a lone CR is read", .file = "[a]\rk=1\r\rj=2\r\n", .op = Op::kGet,
     .section = "a", .key = "j", .text = "dflt", .want = {1, "2\0"s}},
    {.name = "a NUL between CR and LF leaves the value without the CR", .file = "[a]\r\nk=1\r\0\nj=2\r\n"s,
     .op = Op::kGet, .section = "a", .key = "k", .text = "dflt", .want = {1, "1\0"s}},
    {.name = "the line after a NUL between CR and LF is read", .file = "[a]\r\nk=1\r\0\nj=2\r\n"s,
     .op = Op::kGet, .section = "a", .key = "j", .text = "dflt", .want = {1, "2\0"s}},
    {.name = "a NUL ends a value", .file = "[a]\r\nk=ab\0cd=e\r\n"s, .op = Op::kGet, .section = "a", .key = "k",
     .text = "dflt", .want = {2, "ab\0"s}},
    {.name = "a NUL ends a value after its blanks are trimmed", .file = "[a]\r\nk=1 \0 \r\n"s, .op = Op::kGet,
     .section = "a", .key = "k", .text = "dflt", .want = {2, "1 \0"s}},
    {.name = "a value cut by a NUL is no longer quoted", .file = "[a]\r\nk=\"q\0\"\r\n"s, .op = Op::kGet,
     .section = "a", .key = "k", .text = "dflt", .want = {2, "\"q\0"s}},
    {.name = "a NUL ends a key name", .file = "[a]\r\nk\0x=1\r\n"s, .op = Op::kGet, .section = "a", .key = "k",
     .text = "dflt", .want = {1, "1\0"s}},
    {.name = "a NUL ends a section name", .file = "[a\0x]\r\nk=1\r\n"s, .op = Op::kGet, .section = "a",
     .key = "k", .text = "dflt", .want = {1, "1\0"s}},
    {.name = "a key name that starts with a NUL is none", .file = "[a]\r\n \0k=1\r\n"s, .op = Op::kGet,
     .section = "a", .key = "k", .text = "dflt", .want = {4, "dflt\0"s}},
    {.name = "keys above the first section belong to none", .file = "k=top\r\n[a]\r\nk=in\r\n",
     .op = Op::kGet, .section = "a", .key = "k", .text = "dflt", .want = {2, "in\0"s}},
    {.name = "the first of two sections of a name is read, whatever their case",
     .file = "[a]\r\nk=1\r\n[b]\r\nj=2\r\n[A]\r\nk=3\r\nm=4\r\n", .op = Op::kGet, .section = "A", .key = "k",
     .text = "dflt", .want = {1, "1\0"s}},
    {.name = "a key of the second section of a name is none",
     .file = "[a]\r\nk=1\r\n[b]\r\nj=2\r\n[A]\r\nk=3\r\nm=4\r\n", .op = Op::kGet, .section = "a", .key = "m",
     .text = "dflt", .want = {4, "dflt\0"s}},
    {.name = "a section ends at the next one", .file = "[a]\r\nk=1\r\n[b]\r\nj=2\r\n", .op = Op::kGet,
     .section = "a", .key = "j", .text = "dflt", .want = {4, "dflt\0"s}},
    {.name = "long value is read whole", .file = "[a]\r\nk=" + kLong + "\r\n", .op = Op::kGet,
     .section = "a", .key = "k", .text = "dflt", .size = 6000, .want = {5000, kLong + "\0"s}},
    {.name = "long value is cut to the buffer", .file = "[a]\r\nk=" + kLong + "\r\n", .op = Op::kGet,
     .section = "a", .key = "k", .text = "dflt", .size = 1025, .want = {1024, kLong.substr(0, 1024) + "\0"s}},
    {.name = "code page 932 names match whole characters", .file = kCp932, .op = Op::kGet,
     .section = "\x95\x5C\x83\x5D", .key = "\x83\x41", .text = "none", .want = {2, "\x82\xA0\0"s},
     .needs_cp932 = true},
    {.name = "trail bytes are not case-folded", .file = kCp932, .op = Op::kGet,
     .section = "\x95\x5C\x83\x5D", .key = "\x83\x61", .text = "none", .want = {4, "none\0"s},
     .needs_cp932 = true},

    // Section and key lists. Windows answers size - 2 even when the list and both
    // terminators would just fit, so a list is whole only when the answer is below size - 2.
    {.name = "section list", .file = kLists, .op = Op::kGet, .section = nullptr, .key = "x",
     .text = "dflt", .want = {9, "s1\0s2\0s3\0\0"s}},
    {.name = "section list cut inside a name", .file = kLists, .op = Op::kGet, .section = nullptr,
     .key = "x", .text = "dflt", .size = 6, .want = {4, "s1\0s\0\0"s},
     .wine_differs = kWineListTail, .wine = {4, "s1\0s\0~"s}},
    {.name = "section list filling the buffer exactly counts as cut", .file = kLists, .op = Op::kGet,
     .section = nullptr, .key = "x", .text = "dflt", .size = 10, .want = {8, "s1\0s2\0s3\0\0"s},
     .wine_differs = kWineListTail, .wine = {8, "s1\0s2\0s3\0~"s}},
    {.name = "section list of a missing file is empty", .file = kNoFile, .op = Op::kGet,
     .section = nullptr, .key = "x", .text = "dflt", .want = {0, "\0~"s}},
    {.name = "key list skips comments and lines without '='", .file = kLists, .op = Op::kGet,
     .section = "S1", .key = nullptr, .text = "dflt", .want = {18, "name1\0name2\0name4\0\0"s}},
    {.name = "key list cut inside a name", .file = kLists, .op = Op::kGet, .section = "s1",
     .key = nullptr, .text = "dflt", .size = 16, .want = {14, "name1\0name2\0na\0\0"s},
     .wine_differs = kWineListTail, .wine = {14, "name1\0name2\0na\0~"s}},
    {.name = "key list of a missing section is empty", .file = kLists, .op = Op::kGet,
     .section = "nowhere", .key = nullptr, .text = "", .want = {0, "\0"s}},

    // GetInt. Windows documents "102abc" as 102: the leading digits count, so "0x10" is 0.
    // Old SDK pages said a negative value reads as 0; the current page no longer does, and
    // Windows answers the two's complement, which is what callers here rely on.
    {.name = "int: decimal", .file = kNumbers, .op = Op::kGetInt, .section = "n", .key = "dec",
     .int_default = 5, .want = {42}},
    {.name = "int: negative answers its two's complement", .file = kNumbers, .op = Op::kGetInt,
     .section = "n", .key = "neg", .int_default = 5, .want = {4294967295u}},
    {.name = "int: plus sign", .file = kNumbers, .op = Op::kGetInt, .section = "n", .key = "plus",
     .int_default = 5, .want = {7}},
    {.name = "int: 0x10 is the digit 0", .file = kNumbers, .op = Op::kGetInt, .section = "n",
     .key = "hex", .int_default = 5, .want = {0},
     .wine_differs = "Wine converts with RtlUnicodeStringToInteger in base 0, which takes a 0x prefix",
     .wine = {16}},
    {.name = "int: leading digits of ' 12abc'", .file = kNumbers, .op = Op::kGetInt, .section = "n",
     .key = "tail", .int_default = 5, .want = {12}},
    {.name = "int: no digits is 0, not the default", .file = kNumbers, .op = Op::kGetInt,
     .section = "n", .key = "word", .int_default = 5, .want = {0}},
    {.name = "int: wraps modulo 2^32", .file = kNumbers, .op = Op::kGetInt, .section = "n",
     .key = "wrap", .int_default = 5, .want = {1}},
    {.name = "int: negative wraps modulo 2^32", .file = kNumbers, .op = Op::kGetInt, .section = "n",
     .key = "nwrap", .int_default = 5, .want = {4294967295u}},
    {.name = "int: quotes are stripped first", .file = kNumbers, .op = Op::kGetInt, .section = "n",
     .key = "quoted", .int_default = 5, .want = {33}},
    {.name = "int: missing key gives the default", .file = kNumbers, .op = Op::kGetInt,
     .section = "n", .key = "none", .int_default = -5, .want = {4294967291u}},
    {.name = "int: missing file gives the default", .file = kNoFile, .op = Op::kGetInt,
     .section = "n", .key = "dec", .int_default = 9, .want = {9}},

    // Writing.
    {.name = "write creates the file and the section", .file = kNoFile, .op = Op::kWrite,
     .section = "App", .key = "key", .text = "string", .want = {1, "[App]\r\nkey=string\r\n"}},
    {.name = "write appends a new section at the end", .file = kApps, .op = Op::kWrite,
     .section = "App3", .key = "key5", .text = "string5",
     .want = {1, kApps + "[App3]\r\nkey5=string5\r\n"}},
    {.name = "write adds a new key at the end of its section", .file = kApps, .op = Op::kWrite,
     .section = "app1", .key = "key9", .text = "string9",
     .want = {1, "[App1]\r\nkey1=string1\r\nkey2=string2\r\nkey3=string3\r\nkey9=string9\r\n"
                 "[App2]\r\nkey4=string4\r\n"}},
    {.name = "write replaces a value in place", .file = "; top\r\n[App1]\r\n;about key1\r\nKey1=old\r\nkey3=x\r\n",
     .op = Op::kWrite, .section = "APP1", .key = "KEY1", .text = "new",
     .want = {1, "; top\r\n[App1]\r\n;about key1\r\nKey1=new\r\nkey3=x\r\n"}},
    {.name = "write gives a key line without '=' its value", .file = "[s]\r\nflag\r\nk=v\r\n",
     .op = Op::kWrite, .section = "s", .key = "flag", .text = "1", .want = {1, "[s]\r\nflag=1\r\nk=v\r\n"}},
    {.name = "write keeps blank lines and the spacing of other lines",
     .file = "[a]\r\nx = 1\r\n\r\n[b]\r\ny=2\r\n", .op = Op::kWrite, .section = "b", .key = "y",
     .text = "3", .want = {1, "[a]\r\nx = 1\r\n\r\n[b]\r\ny=3\r\n"},
     .wine_differs = kWineRewrites,
     .wine = {1, "[a]\r\nx=1\r\n[b]\r\ny=3\r\n"}},
    {.name = "new key goes ahead of the blank lines closing its section",
     .file = "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", .op = Op::kWrite, .section = "a", .key = "z",
     .text = "3", .want = {1, "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
     .wine_differs = kWineRewrites, .wine = {1, "[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=2\r\n"}},
    {.name = "write turns LF lines into CRLF lines", .file = "[s]\nk=v", .op = Op::kWrite,
     .section = "s", .key = "n", .text = "1", .want = {1, "[s]\r\nk=v\r\nn=1\r\n"}},
    {.name = "write keeps the bytes ahead of the first section", .file = "Data \0 before \0 first \0 section"s,
     .op = Op::kWrite, .section = "section1", .key = "key1", .text = "string1",
     .want = {1, "Data \0 before \0 first \0 section\r\n[section1]\r\nkey1=string1\r\n"s},
     .wine_differs = "Wine reads the file as text, so a NUL ends what it keeps of that line",
     .wine = {1, "Data \r\n[section1]\r\nkey1=string1\r\n"}},
    {.name = "long value is written whole", .file = kNoFile, .op = Op::kWrite, .section = "a",
     .key = "k", .text = kLong.c_str(), .want = {1, "[a]\r\nk=" + kLong + "\r\n"}},
    {.name = "value NULL deletes the key", .file = kApps, .op = Op::kWrite, .section = "App1",
     .key = "KEY2", .text = nullptr,
     .want = {1, "[App1]\r\nkey1=string1\r\nkey3=string3\r\n[App2]\r\nkey4=string4\r\n"}},
    {.name = "deleting a missing key changes nothing", .file = kApps, .op = Op::kWrite,
     .section = "App1", .key = "nokey", .text = nullptr, .want = {1, kApps}},
    {.name = "deleting the last key leaves the section", .file = "[App3]\r\nkey5=string5\r\n",
     .op = Op::kWrite, .section = "App3", .key = "key5", .text = nullptr, .want = {1, "[App3]\r\n"}},
    {.name = "key NULL deletes the whole section", .file = "[App1]\r\nkey1=string1\r\n;note\r\n[App2]\r\nkey4=string4\r\n",
     .op = Op::kWrite, .section = "app1", .key = nullptr, .text = "ignored",
     .want = {1, "[App2]\r\nkey4=string4\r\n"}},
    // Windows creates the (empty) file even when there is nothing to delete.
    {.name = "deleting in a missing file leaves an empty file", .file = kNoFile, .op = Op::kWrite,
     .section = "App", .key = nullptr, .text = nullptr, .want = {1, ""},
     .wine_differs = "Wine creates no file when there is nothing to delete",
     .wine = {1, kNoFile}},
    {.name = "NULL section writes nothing", .file = kNoFile, .op = Op::kWrite, .section = nullptr,
     .key = "key", .text = "string", .want = {0, kNoFile}},
    {.name = "write into a missing folder fails", .file = kNoFile, .op = Op::kWrite,
     .section = "App", .key = "key", .text = "string", .where = Where::kNoFolder, .want = {0, kNoFile}},

    // Path length.
    {.name = "path of 259 bytes is read", .file = "[a]\r\nk=v\r\n", .op = Op::kGet, .section = "a",
     .key = "k", .text = "dflt", .where = Where::kPath259, .want = {1, "v\0"s}},
    {.name = "path of 259 bytes is written", .file = kNoFile, .op = Op::kWrite, .section = "a",
     .key = "k", .text = "v", .where = Where::kPath259, .want = {1, "[a]\r\nk=v\r\n"}},
    {.name = "path of 260 bytes is not read", .file = "[a]\r\nk=v\r\n", .op = Op::kGet, .section = "a",
     .key = "k", .text = "dflt", .where = Where::kPath260, .want = {4, "dflt\0"s}},
    {.name = "path of 260 bytes gives the int default", .file = "[a]\r\nk=3\r\n", .op = Op::kGetInt,
     .section = "a", .key = "k", .int_default = 7, .where = Where::kPath260, .want = {7}},
    {.name = "path of 260 bytes is not written", .file = "[a]\r\nk=v\r\n", .op = Op::kWrite,
     .section = "a", .key = "k", .text = "w", .where = Where::kPath260, .want = {0, "[a]\r\nk=v\r\n"}},
};

std::optional<std::string> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  ASSERT_TRUE(out.good()) << p;
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder of the test's own under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
      fs::path p = fs::temp_directory_path() / ("plat_ini_" + std::to_string(rd()));
      if (fs::create_directory(p)) {
        path_ = p;
        return;
      }
    }
    ADD_FAILURE() << "no temporary folder";
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The bytes with NULs, line ends and non-ASCII spelled out, long texts shortened.
std::string Printable(const std::string& s) {
  std::string r;
  for (unsigned char c : s) {
    if (c == 0) r += "\\0";
    else if (c == '\r') r += "\\r";
    else if (c == '\n') r += "\\n";
    else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      r += hex;
    } else r += static_cast<char>(c);
  }
  return r.size() > 200 ? r.substr(0, 200) + "...(" + std::to_string(s.size()) + " bytes)" : r;
}

class IniTable : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniTable, AnswersAsWin32) {
  const IniCase& c = GetParam();
#ifdef _WIN32
  if (c.needs_cp932 && GetACP() != 932) GTEST_SKIP() << "the ANSI code page is not 932";
  const Expect& want = c.wine_differs ? c.wine : c.want;
  if (c.wine_differs) std::printf("[ wine     ] %s: %s\n", c.name, c.wine_differs);
#else
  const Expect& want = c.want;
#endif
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  const fs::path folder = tmp.path();

  fs::path file = folder / "t.ini";
  if (c.where == Where::kNoFolder) file = folder / "missing" / "t.ini";
  if (c.where == Where::kPath259 || c.where == Where::kPath260) {
    const size_t total = c.where == Where::kPath259 ? 259 : 260;
    const std::string base = (folder / "").string();
    ASSERT_LT(base.size() + 5, total);
    file = fs::path(base + std::string(total - base.size() - 4, 'p') + ".ini");
    ASSERT_EQ(file.string().size(), total);
  }
  const std::string path = file.string();
  if (c.file) WriteBytes(file, *c.file);

  switch (c.op) {
    case Op::kGet: {
      std::vector<char> buf(std::max<uint32_t>(c.size, 1), '~');  // exactly the size, so overruns show
      const uint32_t ret = plat::IniGetString(c.section, c.key, c.text, buf.data(), c.size, path.c_str());
      EXPECT_EQ(ret, want.ret);
      ASSERT_TRUE(want.out.has_value());
      ASSERT_LE(want.out->size(), buf.size());
      const std::string got(buf.data(), want.out->size());
      EXPECT_TRUE(got == *want.out) << "got  " << Printable(got) << "\nwant " << Printable(*want.out);
      EXPECT_EQ(ReadBytes(file), c.file) << "a read changed the file";
      break;
    }
    case Op::kGetInt: {
      EXPECT_EQ(plat::IniGetInt(c.section, c.key, c.int_default, path.c_str()), want.ret);
      EXPECT_EQ(ReadBytes(file), c.file) << "a read changed the file";
      break;
    }
    case Op::kWrite: {
      const bool ret = plat::IniWriteString(c.section, c.key, c.text, path.c_str());
      EXPECT_EQ(ret ? 1u : 0u, want.ret);
      std::optional<std::string> after = ReadBytes(file);
      EXPECT_EQ(after.has_value(), want.out.has_value());
      if (after && want.out) {
        EXPECT_TRUE(*after == *want.out) << "file " << Printable(*after) << "\nwant " << Printable(*want.out);
      }
      // The save leaves no temporary behind.
      std::vector<std::string> expected;
      if (after) expected.push_back(file.filename().string());
      EXPECT_EQ(Entries(folder), expected);
      break;
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<IniCase>& info) {
  std::string name = std::to_string(info.index) + "_";
  for (const char* p = info.param.name; *p; ++p) {
    unsigned char ch = static_cast<unsigned char>(*p);
    name += std::isalnum(ch) ? static_cast<char>(ch) : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniTable, ::testing::ValuesIn(kCases), CaseName);

// Writers in several threads each keep their own keys: no read-modify-write loses another's.
TEST(IniFile, ConcurrentWritersLoseNothing) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  const std::string path = (tmp.path() / "c.ini").string();
  constexpr int kThreads = 4, kRounds = 20;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        const std::string key = "k" + std::to_string(t) + "_" + std::to_string(r);
        if (!plat::IniWriteString("s", key.c_str(), std::to_string(r).c_str(), path.c_str())) ++failures;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < kThreads; ++t)
    for (int r = 0; r < kRounds; ++r) {
      const std::string key = "k" + std::to_string(t) + "_" + std::to_string(r);
      EXPECT_EQ(plat::IniGetInt("s", key.c_str(), -1, path.c_str()), static_cast<uint32_t>(r)) << key;
    }
  EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"c.ini"});
}

// A save of many keys replaces the file once: failed at any step (on Windows also at any of
// the profile writes into its copy), it answers false and leaves the old file byte for byte
// and no temporary; not failed, it holds every key, and the keys it did not name as they were.
TEST(IniFile, SaveOfManyKeysIsAllOrNothing) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  const fs::path file = tmp.path() / "a.ini";
  const std::string before = "; settings\r\n[s]\r\nk0=old\r\nkeep=1\r\n\r\n[gone]\r\nx=1\r\n";
  WriteBytes(file, before);
  auto save = [&] {
    plat::IniSave save(file.string().c_str());
    for (int k = 0; k < 6; ++k) save.Write(k % 2 ? "t" : "s", ("k" + std::to_string(k)).c_str(), "new");
    save.Write("gone", nullptr, nullptr);
    return save.Commit();
  };
  int steps = 0;
  bool saved = plat::WithEachFileStepFailed(
      save,
      [&](int n, bool answer) {
        EXPECT_FALSE(answer) << "step " << n;
        EXPECT_EQ(ReadBytes(file), before) << "step " << n;
        EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"a.ini"}) << "step " << n;
      },
      &steps);
  ASSERT_TRUE(saved);
  EXPECT_GE(steps, 4);
  EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"a.ini"});
  char v[16];
  for (int k = 0; k < 6; ++k) {
    plat::IniGetString(k % 2 ? "t" : "s", ("k" + std::to_string(k)).c_str(), "", v, sizeof v, file.string().c_str());
    EXPECT_STREQ(v, "new") << k;
  }
  EXPECT_EQ(plat::IniGetInt("s", "keep", 0, file.string().c_str()), 1u);
  EXPECT_EQ(plat::IniGetInt("gone", "x", 0, file.string().c_str()), 0u);

  // A write that fails fails the whole save, even when later ones succeed.
  const auto saved_text = ReadBytes(file);
  plat::IniSave refused(file.string().c_str());
  EXPECT_TRUE(refused.Write("s", "k0", "newer"));
  EXPECT_FALSE(refused.Write(nullptr, "k1", "x"));
  EXPECT_FALSE(refused.Write("s", "k2", "newer"));
  EXPECT_FALSE(refused.Commit());
  EXPECT_EQ(ReadBytes(file), saved_text);

  plat::IniSave nowhere((tmp.path() / "no-such-folder" / "b.ini").string().c_str());
  EXPECT_FALSE(nowhere.Write("s", "k", "v") && nowhere.Commit());
  plat::IniSave tooLong(std::string(300, 'n').c_str());
  EXPECT_FALSE(tooLong.Write("s", "k", "v") || tooLong.Commit());
}

// A save of many keys writes the text that the same writes made one at a time through
// IniWriteString give (natively ours, on Windows the system's own), in one write.
TEST(IniFile, SaveOfManyKeysGivesTheBytesOfSingleWrites) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  // A second [Color] that no write reaches and a key of the first section without '=' (a new
  // key goes after it).
  const std::string before =
      "[INITIAL]\r\nViewHeight=68\r\nFontSize=1\r\nbare\r\n[Color]\r\nBack=255\r\n"
      "[Other]\r\nA=1\r\n[color]\r\nBack=7\r\n";
  struct Write {
    const char *section, *key, *value;
  };
  const Write writes[] = {
      {"INITIAL", "ViewHeight", "50"}, {"INITIAL", "SplitWidth", "40"}, {"Color", "Back", nullptr},
      {"New", "Key", "value"}, {"initial", "fontsize", "2"}, {"Color", "Fore", "0"},
      // Keys into the first section move every later one; then into each of them (a key of the
      // name that ends the section before).
      {"INITIAL", "K1", "1"}, {"INITIAL", "K2", "2"}, {"Other", "Fore", "1"}, {"Other", "B", "2"},
      {"New", "Key2", "v"},
      {"COLOR", "Back", "9"},
      // A key and a value that together read as a section header: "[x=]" is the section "x=".
      {"Other", "[x", "]"}, {"x=", "In", "1"}, {"Other", "C", "3"}, {"New", "Key3", "w"},
      // A changed value that makes its line a header, then writes around it.
      {"Other", "[y", "old"}, {"Other", "[y", "z]"}, {"y=z", "K", "1"}, {"Other", "D", "4"},
      // A section and a key deleted, then keys before, into and after where they were.
      {"x=", nullptr, nullptr}, {"INITIAL", "K3", "3"}, {"x=", "E", "5"}, {"New", "Key4", "x"},
      {"Color", "Back", nullptr}, {"Color", "Side", "1"}, {"INITIAL", "K4", "4"}, {"Other", "F", "6"}};
  const fs::path single = tmp.path() / "single.ini", many = tmp.path() / "many.ini";
  WriteBytes(single, before);
  WriteBytes(many, before);
  for (const Write& w : writes) ASSERT_TRUE(plat::IniWriteString(w.section, w.key, w.value, single.string().c_str()));
  plat::IniSave save(many.string().c_str());
  for (const Write& w : writes) ASSERT_TRUE(save.Write(w.section, w.key, w.value));
  ASSERT_TRUE(save.Commit());
  const std::optional<std::string> got = ReadBytes(many), want = ReadBytes(single);
  ASSERT_TRUE(got && want);
  EXPECT_EQ(Printable(*got), Printable(*want));
}

// Reads come from the parsed file while it stays as it was: a write through this layer and a
// change from outside (in place, even of the same size and within the same second, or by a
// new file put in its place) are seen by the next read.
TEST(IniFile, ReadsSeeEveryChange) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  const fs::path file = tmp.path() / "a.ini";
  const std::string path = file.string();
  auto value = [&] {
    char v[16] = {};
    plat::IniGetString("s", "k", "none", v, sizeof v, path.c_str());
    return std::string(v);
  };
  WriteBytes(file, "[s]\r\nk=1\r\n");
  EXPECT_EQ(value(), "1");
  EXPECT_EQ(plat::IniGetInt("s", "k", 0, path.c_str()), 1u);
  for (int round = 2; round < 6; ++round) {
    ASSERT_TRUE(plat::IniWriteString("s", "k", std::to_string(round).c_str(), path.c_str()));
    EXPECT_EQ(value(), std::to_string(round));
  }
  // From outside, in place: the same size, at once.
  for (const char* v : {"7", "8", "9"}) {
    WriteBytes(file, std::string("[s]\r\nk=") + v + "\r\n");
    EXPECT_EQ(value(), v);
    EXPECT_EQ(plat::IniGetInt("s", "k", 0, path.c_str()), uint32_t(*v - '0'));
  }
  // From outside, a new file in its place.
  const fs::path other = tmp.path() / "b.ini";
  WriteBytes(other, "[s]\r\nk=other\r\n");
  fs::rename(other, file);
  EXPECT_EQ(value(), "other");
  char keys[32] = {};
  EXPECT_EQ(plat::IniGetString("s", nullptr, "", keys, sizeof keys, path.c_str()), 2u);
  EXPECT_STREQ(keys, "k");
  fs::remove(file);
  EXPECT_EQ(value(), "none");
  EXPECT_EQ(plat::IniGetInt("s", "k", 5, path.c_str()), 5u);
  WriteBytes(file, "[t]\r\nk=2\r\n");
  EXPECT_EQ(value(), "none");
  EXPECT_EQ(plat::IniGetInt("t", "k", 0, path.c_str()), 2u);
}

// Inside a read scope (which looks at each file once for all its keys) a save through this
// layer is still seen at the next read, and a change from outside is seen after the scope.
TEST(IniFile, ReadScopesSeeTheirOwnSavesAndLaterEveryChange) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  const fs::path file = tmp.path() / "a.ini";
  const std::string path = file.string();
  auto value = [&] {
    char v[16] = {};
    plat::IniGetString("s", "k", "none", v, sizeof v, path.c_str());
    return std::string(v);
  };
  WriteBytes(file, "[s]\r\nk=1\r\nj=2\r\n");
  {
    plat::IniReadScope scope;
    plat::IniReadScope nested;
    EXPECT_EQ(value(), "1");
    EXPECT_EQ(plat::IniGetInt("s", "j", 0, path.c_str()), 2u);
    ASSERT_TRUE(plat::IniWriteString("s", "k", "3", path.c_str()));
    EXPECT_EQ(value(), "3");
    EXPECT_EQ(plat::IniGetInt("s", "j", 0, path.c_str()), 2u);
    WriteBytes(file, "[s]\r\nk=outside\r\n");
  }
  EXPECT_EQ(value(), "outside");
  {
    plat::IniReadScope again;
    EXPECT_EQ(value(), "outside");
  }
}

// A file of many sections read key by key, as a load reads it: each read answers the first key
// of its name (in any case) in the first section of its name, a key of another section or of a
// later section of the same name is not read, and a read scope answers as single reads do.
TEST(IniFile, ManySectionsReadTheFirstKeyOfTheFirstSection) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  const fs::path file = tmp.path() / "many.ini";
  const std::string path = file.string();
  struct Read {
    std::string section, key, want;  // want "-" for the default
  };
  std::vector<Read> reads;
  std::string text = "Top=above\r\n";
  constexpr int kSections = 20, kKeys = 12;
  for (int s = 0; s < kSections; ++s) {
    const std::string section = "GRAPH" + std::to_string(s + 1);
    text += "[" + section + "]\r\n";
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "Key" + std::to_string(k);
      const std::string value = std::to_string(s) + "-" + std::to_string(k);
      text += key + "=" + value + "\r\n";
      // Read in another case now and then, and as the section spells it.
      reads.push_back({k % 5 == 0 ? "graph" + std::to_string(s + 1) : section, k % 3 ? key : "KEY" + std::to_string(k),
                       value});
    }
    // A second key of a name that is there already, a key without '=' and a comment.
    text += "key1=second\r\nBare\r\n;Key" + std::to_string(kKeys) + "=comment\r\n";
    reads.push_back({section, "Bare", "-"});
    reads.push_back({section, "Key" + std::to_string(kKeys), "-"});
    // A key of the section before is not this section's.
    if (s > 0) reads.push_back({section, "Only" + std::to_string(s - 1), "-"});
    text += "Only" + std::to_string(s) + "=" + std::to_string(s) + "\r\n";
    reads.push_back({section, "only" + std::to_string(s), std::to_string(s)});
    // Every fourth section an earlier one again (in another case), with a key of its own.
    if (s % 4 == 3) {
      text += "[graph" + std::to_string(s - 2) + "]\r\nKey0=again\r\nLater=1\r\n";
      reads.push_back({"GRAPH" + std::to_string(s - 2), "Later", "-"});
    }
  }
  reads.push_back({"GRAPH1", "Top", "-"});
  reads.push_back({"GRAPH" + std::to_string(kSections + 1), "Key0", "-"});
  WriteBytes(file, text);

  for (const bool scoped : {false, true, false}) {
    std::optional<plat::IniReadScope> scope;
    if (scoped) scope.emplace();
    for (const Read& r : reads) {
      char v[32] = {};
      plat::IniGetString(r.section.c_str(), r.key.c_str(), "-", v, sizeof v, path.c_str());
      EXPECT_EQ(v, r.want) << (scoped ? "in a read scope: " : "") << "[" << r.section << "] " << r.key;
      const uint32_t n = plat::IniGetInt(r.section.c_str(), r.key.c_str(), -7, path.c_str());
      if (r.want == "-") EXPECT_EQ(n, uint32_t(-7)) << "[" << r.section << "] " << r.key;
    }
  }
}

// A save of keys into many sections in turn, new and old, earlier and later in the file, gives
// the bytes that the same writes made one at a time give (on Windows, the system's own).
TEST(IniFile, SaveIntoManySectionsGivesTheBytesOfSingleWrites) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  std::string before;
  for (int s = 0; s < 6; ++s) before += "[S" + std::to_string(s) + "]\r\nA=" + std::to_string(s) + "\r\n";
  before += "[s2]\r\nA=hidden\r\n";
  struct Write {
    std::string section, key;
    std::optional<std::string> value;
  };
  std::vector<Write> writes;
  for (int round = 0; round < 3; ++round)
    for (int s = 11; s >= 0; s -= 1 + round) {
      const std::string section = (s % 2 ? "s" : "S") + std::to_string(s);
      for (int k = 0; k < 4; ++k) writes.push_back({section, "K" + std::to_string(k), std::to_string(round * 10 + k)});
      writes.push_back({section, "A", "new" + std::to_string(round)});
      if (round == 1) writes.push_back({section, "K1", std::nullopt});
    }
  writes.push_back({"S4", "", std::nullopt});
  writes.push_back({"S3", "A", "last"});
  const fs::path single = tmp.path() / "single.ini", many = tmp.path() / "many.ini";
  WriteBytes(single, before);
  WriteBytes(many, before);
  auto value = [](const Write& w) { return w.value ? w.value->c_str() : nullptr; };
  auto key = [](const Write& w) { return w.key.empty() ? nullptr : w.key.c_str(); };
  for (const Write& w : writes)
    ASSERT_TRUE(plat::IniWriteString(w.section.c_str(), key(w), value(w), single.string().c_str()));
  plat::IniSave save(many.string().c_str());
  for (const Write& w : writes) ASSERT_TRUE(save.Write(w.section.c_str(), key(w), value(w)));
  ASSERT_TRUE(save.Commit());
  const std::optional<std::string> got = ReadBytes(many), want = ReadBytes(single);
  ASSERT_TRUE(got && want);
  EXPECT_TRUE(*got == *want) << "saved  " << Printable(*got) << "\nsingle " << Printable(*want);
  char v[16] = {};
  plat::IniGetString("s3", "a", "", v, sizeof v, many.string().c_str());
  EXPECT_STREQ(v, "last");
}

#ifndef _WIN32
// Natively a save replaces the file whole: a reader that opened the old file keeps seeing
// it complete, and the file's permissions carry over to the new one.
TEST(IniFile, SaveReplacesTheFileWhole) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  const fs::path file = tmp.path() / "a.ini";
  WriteBytes(file, "[s]\r\nk=old\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const int old_fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(old_fd, 0);

  ASSERT_TRUE(plat::IniWriteString("s", "k", "new", file.c_str()));

  char buf[64] = {};
  const ssize_t n = ::pread(old_fd, buf, sizeof buf - 1, 0);
  ::close(old_fd);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "[s]\r\nk=old\r\n");
  EXPECT_EQ(ReadBytes(file), "[s]\r\nk=new\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A save that cannot be completed (here the file-size limit stops the write, which even
// root cannot pass) answers false and leaves the old file and no temporary behind.
TEST(IniFile, FailedSaveKeepsTheOldFile) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  const fs::path file = tmp.path() / "a.ini";
  const std::string before = "[s]\r\nk=old\r\n";
  WriteBytes(file, before);

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = plat::IniWriteString("s", "k", kLong.c_str(), file.c_str());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"a.ini"});
}
#endif

}  // namespace

TEST(IniFile, SavedNumbersAreTheirDecimalText) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  const fs::path file = tmp.path() / "n.ini";
  const struct {
    const char* key;
    int32_t value;
    const char* text;
  } cases[] = {{"zero", 0, "0"}, {"one", 1, "1"}, {"minus", -20, "-20"}, {"top", INT32_MAX, "2147483647"},
               {"bottom", INT32_MIN, "-2147483648"}};
  plat::IniSave save(file.string().c_str());
  for (const auto& c : cases) EXPECT_TRUE(save.WriteInt("n", c.key, c.value)) << c.key;
  ASSERT_TRUE(save.Commit());
  char v[16];
  for (const auto& c : cases) {
    plat::IniGetString("n", c.key, "", v, sizeof v, file.string().c_str());
    EXPECT_STREQ(v, c.text) << c.key;
  }
}
