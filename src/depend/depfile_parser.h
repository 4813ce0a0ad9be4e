#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velm {

/* What a depfile says about one object file, read as the make rules that
   GCC and Clang write with -MD or -MMD (and -MP):

     util/text.o: util/text.c util/text.h \
      my\ header.h price$$list.h
     util/text.h:

   A backslash before the line end (LF or CR LF) continues the line; "\ "
   is a blank in a name (and a backslash before a tab a tab, as GCC writes
   it), "\#" is "#", "$$" is "$", any other backslash is an ordinary
   character, and an unescaped "#" starts a comment. */
struct Depfile {
  enum class Kind {
    // The first rule's first target is not the object: some other file of
    // that name, read no further.
    kNotOurs,
    // Read to its end.
    kComplete,
    // Ours, but it ends in a backslash (a truncated file) or holds what
    // the compilers never write: "::", "|", a rule without ":", a "$"
    // that is not "$$".
    kUnparsable,
  };
  Kind kind = Kind::kNotOurs;
  // The prerequisites of every rule whose targets name the object, decoded,
  // in the file's order; in an unparsable file those before the fault.
  std::vector<std::string> prerequisites;
};

// A target names the object when it is the object's name byte for byte or
// without regard to the letter case of A to Z.
Depfile ParseDepfile(std::string_view bytes, std::string_view object_file);

}  // namespace velm
