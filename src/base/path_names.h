#pragma once

#include <string>
#include <string_view>

namespace velm {

// A name's extension is decided by its last path component: what follows
// the last "/" (on Windows also the last "\" or a drive's ":"). A dot in a
// folder's name ("v1.2/main", "../util") says nothing of the file's own.

// The last path component of the name (the whole name without a separator).
std::string_view LastComponent(std::string_view name);

bool LastComponentHasDot(std::string_view name);

// The name without the extension of its last component: cut at the last
// dot there, or whole when that component has none. "../lib/lz4.c" gives
// "../lib/lz4", "v1.2/main.c" gives "v1.2/main", "foo.test.c" gives
// "foo.test".
std::string CutAtDot(std::string_view name);
// The same, as a view into the name.
std::string_view WithoutExtension(std::string_view name);

}  // namespace velm
