// The case-blind file lookup: one folder of the path at a time, the exact name first, then a
// scan of the folder's names in byte order.
#include "platform/file_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace dunexa {

namespace {

enum class Kind { Folder, RegularFile };

// A failed stat (missing, a dangling link, no search permission) is of neither kind.
bool IsOfKind(const std::string& path, Kind kind) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return kind == Kind::Folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

// The name in `folder` ("" for the working directory, else ending in "/") to take for `name`: the
// name itself when it is of the kind, else the first of the folder's names in byte order that
// equals it ignoring case and is of the kind.
std::optional<std::string> ResolveName(const std::string& folder, std::string_view name,
                                       Kind kind) {
  if (IsOfKind(folder + std::string(name), kind)) return std::string(name);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(dir)) {
    if (EqualIgnoringAsciiCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  // std::string compares its bytes as unsigned char, as strcmp does.
  std::sort(matches.begin(), matches.end());
  for (const std::string& match : matches) {
    if (IsOfKind(folder + match, kind)) return match;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindFileIgnoringCase(std::string_view path) {
  // A name with a NUL byte could only be looked up cut short.
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::string exact(path);
  if (IsOfKind(exact, Kind::RegularFile)) return exact;

  std::string found = path.front() == '/' ? "/" : "";
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash - start);
    if (slash == std::string_view::npos) {
      // The file itself; a path ending in "/" names no file.
      if (part.empty()) return std::nullopt;
      std::optional<std::string> name = ResolveName(found, part, Kind::RegularFile);
      if (!name) return std::nullopt;
      return found + *name;
    }
    start = slash + 1;
    if (part.empty()) continue;  // the leading "/" or a doubled one
    if (part == "." || part == "..") {
      found += std::string(part) + "/";
      continue;
    }
    std::optional<std::string> name = ResolveName(found, part, Kind::Folder);
    if (!name) return std::nullopt;
    found += *name + "/";
  }
}

std::string SiblingPath(std::string_view found_path, std::string_view file_name) {
  const std::size_t slash = found_path.rfind('/');
  if (slash == std::string_view::npos) return std::string(file_name);
  return std::string(found_path.substr(0, slash + 1)) + std::string(file_name);
}

}  // namespace dunexa
