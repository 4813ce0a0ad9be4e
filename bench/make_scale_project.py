#!/usr/bin/env python3
"""Writes a C project of many small modules in one folder for the scale
benchmark, and the same build three ways: velm's make script in main.c, a
build.ninja and a Makefile, all with the same commands.

The project has MODULES modules: main.c (the main module; it holds the make
script and calls one function of every other module) and m00001.c onwards.
There are 50 shared headers, h00.h to h49.h, and every module includes 10 of
them, chosen deterministically: a module whose number is a multiple of five
(main.c is number 0) includes h00.h and nine others, every other module ten
of h01.h to h49.h, picked by a fixed pseudo-random sequence seeded with the
module's number. So h00.h is included by exactly a fifth of the modules
(ceil(MODULES / 5)), and each other header by about a fifth.

Every module compiles with `cc -c -MMD -O0 SOURCE -o OBJECT` (gcc writes
the depfile OBJECT with .d for .o), and the program main.EXE links with
`cc OBJECTS -o main.EXE` (velm through velm-link, which runs exactly that).
Besides the sources the folder gets:
  build.ninja     deps = gcc, depfile = the .d that cc -MMD writes
  Makefile        explicit rules, built-in rules off, -include of the depfiles
  expected.txt    what main.EXE prints
  includers.txt   the objects of the modules that include h00.h, one a line

With --prebuilt the project is written as if it had just been built, for a
no-op of velm alone, cheaply: empty sources (main.c holds only the script),
empty objects, the depfiles cc would have written and an empty main.EXE,
with file times a minute apart (headers and sources, then objects and
depfiles, then the executable), so that nothing is out of date. No
build.ninja nor Makefile is written then.

Usage: make_scale_project.py DIRECTORY MODULES [--prebuilt]
"""
import argparse
import math
import os
import time

from project_files import gcc_depfile_text, write

HEADERS = 50
PER_MODULE = 10
HOT_HEADER = 0          # h00.h: included by exactly a fifth of the modules
COMPILER = "cc -c -MMD -O0"
LINKER = "cc"


def header_name(number):
    return "h%02d.h" % number


def headers_of(module):
    """The numbers of the headers that module `module` includes, in the
    order it includes them."""
    pool = list(range(1, HEADERS))
    chosen = []
    if module % 5 == 0:
        chosen.append(HOT_HEADER)
    # A 32-bit linear congruential generator (Numerical Recipes' constants),
    # so the choice does not depend on Python's own random module.
    state = (module * 2654435761 + 12345) & 0xFFFFFFFF
    while len(chosen) < PER_MODULE:
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        index = (state >> 8) % len(pool)
        chosen.append(pool.pop(index))
    return chosen


def header_value(header, x):
    """What hNN_value(x) returns, as the header defines it."""
    return x % (header + 3) + header


def module_names(modules):
    width = max(5, len(str(modules - 1)))
    return ["main"] + ["m%0*d" % (width, n) for n in range(1, modules)]


def header_text(number):
    guard = "H%02d_H" % number
    return ("/* %s: one of the shared headers of the scale benchmark. */\n"
            "#ifndef %s\n#define %s\n"
            "static inline long h%02d_value(long x) { return x %% %d + %d; }\n"
            "#endif\n" % (header_name(number), guard, guard, number, number + 3, number))


def includes_text(module):
    return "".join('#include "%s"\n' % header_name(h) for h in headers_of(module))


def value_expression(module):
    return " + ".join("h%02d_value(%d)" % (h, module) for h in headers_of(module))


def module_text(name, module):
    return ("/* %s: one module of the scale benchmark. */\n%s\n"
            "long f_%s(void) { return %s; }\n" %
            (name, includes_text(module), name, value_expression(module)))


def script_lines(names):
    lines = ["BEGIN MAKE", "'  " + COMPILER, "'  velm-link", "'  begin c"]
    lines += ["'    %s.c -o %s.o" % (name, name) for name in names]
    lines += ["'  begin o", "'end make"]
    return lines


def main_text(names, with_code=True):
    text = ("/* The main module of the scale benchmark: %d modules, built with\n"
            "   velm main.c /2/J\n\n   " % len(names) +
            "\n   ".join(script_lines(names)) + "\n*/\n")
    if not with_code:
        return text
    others = names[1:]
    text += "\n#include <stdio.h>\n\n" + includes_text(0) + "\n"
    text += "".join("long f_%s(void);\n" % name for name in others)
    text += "\nint main(void) {\n  long sum = %s;\n" % value_expression(0)
    text += "".join("  sum += f_%s();\n" % name for name in others)
    text += '  printf("%ld\\n", sum);\n  return 0;\n}\n'
    return text


def expected_output(modules):
    return sum(header_value(h, m) for m in range(modules) for h in headers_of(m))


def objects_of(names):
    return [name + ".o" for name in names]


def ninja_text(names):
    lines = ["# The scale benchmark's build: the same commands as the make script in main.c.",
             "rule compile",
             "  command = %s $in -o $out" % COMPILER,
             "  deps = gcc",
             "  depfile = $dep",
             "rule link",
             "  command = %s $in -o $out" % LINKER,
             ""]
    for name in names:
        lines.append("build %s.o: compile %s.c" % (name, name))
        lines.append("  dep = %s.d" % name)
    lines.append("build main.EXE: link " + " ".join(objects_of(names)))
    lines.append("default main.EXE")
    return "\n".join(lines) + "\n"


def makefile_text(names):
    objects = " ".join(objects_of(names))
    parts = ["# The scale benchmark's build: the same commands as the make script in main.c.",
             "MAKEFLAGS += -rR",
             ".SUFFIXES:",
             "",
             "main.EXE: %s" % objects,
             "\t%s %s -o main.EXE" % (LINKER, objects),
             ""]
    for name in names:
        parts.append("%s.o: %s.c" % (name, name))
        parts.append("\t%s %s.c -o %s.o" % (COMPILER, name, name))
    parts.append("")
    parts.append("-include " + " ".join(name + ".d" for name in names))
    return "\n".join(parts) + "\n"


def depfile_text(name, module):
    # The source, then the headers in the order read.
    prerequisites = [name + ".c"] + [header_name(h) for h in headers_of(module)]
    return gcc_depfile_text(name + ".o", prerequisites)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("modules", type=int)
    parser.add_argument("--prebuilt", action="store_true")
    arguments = parser.parse_args()
    directory, modules = arguments.directory, arguments.modules
    if modules < 1:
        parser.error("at least one module")
    os.makedirs(directory, exist_ok=True)
    names = module_names(modules)
    path = lambda name: os.path.join(directory, name)
    includers = [name + ".o" for number, name in enumerate(names)
                 if HOT_HEADER in headers_of(number)]
    assert len(includers) == math.ceil(modules / 5)
    write(path("includers.txt"), "".join(line + "\n" for line in includers))

    if not arguments.prebuilt:
        for number in range(HEADERS):
            write(path(header_name(number)), header_text(number))
        write(path("main.c"), main_text(names))
        for number, name in enumerate(names[1:], start=1):
            write(path(name + ".c"), module_text(name, number))
        write(path("build.ninja"), ninja_text(names))
        write(path("Makefile"), makefile_text(names))
        write(path("expected.txt"), "%d\n" % expected_output(modules))
        return

    # Even seconds a minute apart, so velm's two-second stamps keep the order.
    sources_ns = int(time.mktime((2024, 1, 15, 10, 0, 0, 0, 0, -1))) * 10**9
    objects_ns = sources_ns + 60 * 10**9
    executable_ns = objects_ns + 60 * 10**9
    for number in range(HEADERS):
        write(path(header_name(number)), header_text(number), sources_ns)
    write(path("main.c"), main_text(names, with_code=False), sources_ns)
    for number, name in enumerate(names):
        if number:
            write(path(name + ".c"), "", sources_ns)
        write(path(name + ".o"), "", objects_ns)
        write(path(name + ".d"), depfile_text(name, number), objects_ns)
    write(path("main.EXE"), "", executable_ns)


if __name__ == "__main__":
    main()
