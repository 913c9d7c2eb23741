// Finds a file named without regard to ASCII letter case, as the program's users expect, on a
// file system where names do depend on case; and names a file beside the one found.
// Not doing: opening or reading the file, any case rule beyond the ASCII letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dunexa {

// The path to open for `path`, a file name with an optional folder part ("site.dxf",
// "data/site.dxf", "../x/site.dxf", "/srv/site.dxf"). The exact path wins when it is a regular
// file or a link to one. Otherwise every folder of the path, then the file, is taken as named
// when it exists as a folder (a regular file for the last), else as the first name in byte order
// of its folder that equals it ignoring ASCII case and is of the right kind; "." and ".." are
// taken as they are. Gives the folders and the file as they are on disk, or nothing when no
// regular file is found: an empty name, a missing or unreadable folder, only directories,
// devices or pipes of that name. Never ends the run.
std::optional<std::string> FindFileIgnoringCase(std::string_view path);

// The path of `file_name` in the folder of `found_path`: ("Data/SITE.DXF", "site.rep") gives
// "Data/site.rep", and a path without a folder gives `file_name` alone.
std::string SiblingPath(std::string_view found_path, std::string_view file_name);

}  // namespace dunexa
