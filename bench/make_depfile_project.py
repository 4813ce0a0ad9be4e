#!/usr/bin/env python3
"""Writes a project whose modules each read many headers, up to date, for
the depfile-heavy benchmark, in two copies that share the sources and
headers (hard links): DIRECTORY/velm, for velm, and DIRECTORY/ninja, for
ninja.

MODULES modules (main.c, which holds velm's make script, and m0001.c
onwards, all empty but the script) read PER_MODULE headers each out of a
pool of HEADERS, in folders as a real project keeps them
(include/libNN/header_NNNN.h, 100 a folder). They are shared as in real
projects: the first CORE headers (the project's base: its configuration,
its containers, its logging) are read by every module; the rest by the
modules of one of 20 components, each component reading a window of the
pool that overlaps its neighbours', every module a fixed pseudo-random
choice within its component's window. The order within a depfile mixes the
two, as nested includes do.

velm's copy is as a build would leave it: every module's object and its
-MMD depfile (mNNNN.d beside mNNNN.o, lines continued before 72 columns as
gcc writes them), and main.EXE, with file times a minute apart (headers and
sources, then objects and depfiles, then the executable). Its make script
compiles with `cc -c -MMD` (short form, /2) and links with velm-link; with
these times nothing is out of date.

ninja's copy holds the same depfiles in prepared/ and a build.ninja (deps =
gcc) whose compile command copies the module's prepared depfile to where
cc -MMD would write it and touches the object, and whose link touches
main.EXE: one run of ninja there writes .ninja_deps from exactly the
depfiles velm reads (ninja deletes each depfile once it is taken in).

Usage: make_depfile_project.py DIRECTORY MODULES PER_MODULE [--headers N] [--core N]
       [--velm-only]
"""
import argparse
import os
import random
import time

from project_files import gcc_depfile_text, write

COMPONENTS = 20
PER_FOLDER = 100


def header_name(number):
    return "include/lib%02d/header_%04d.h" % (number // PER_FOLDER, number)


def module_name(number):
    return "main" if number == 0 else "m%04d" % number


def headers_of(number, headers, per_module, core):
    """The header numbers module `number` reads, in the order it reads them."""
    rng = random.Random(number * 7919 + 17)
    shared = list(range(min(core, per_module)))
    rest = per_module - len(shared)
    window = min(headers - core, max(rest, 2 * rest))
    component = number % COMPONENTS
    start = core + component * (headers - core) // COMPONENTS
    pool = [core + (start - core + i) % (headers - core) for i in range(window)]
    chosen = shared + rng.sample(pool, rest)
    rng.shuffle(chosen)
    return chosen


def script_text(names):
    lines = ["BEGIN MAKE", "'  cc -c -MMD", "'  velm-link", "'  begin c"]
    lines += ["'    %s.c -o %s.o" % (name, name) for name in names]
    lines += ["'  begin o", "'end make"]
    return ("/* The main module of the depfile-heavy benchmark: %d modules.\n\n   " % len(names) +
            "\n   ".join(lines) + "\n*/\n")


def ninja_text(names):
    lines = ["# The depfile-heavy benchmark's build: each compile hands ninja the",
             "# depfile that cc -MMD would have written.",
             "rule compile",
             "  command = cp prepared/$dep $dep && touch $out",
             "  deps = gcc",
             "  depfile = $dep",
             "rule link",
             "  command = touch $out",
             ""]
    for name in names:
        lines.append("build %s.o: compile %s.c" % (name, name))
        lines.append("  dep = %s.d" % name)
    lines.append("build main.EXE: link " + " ".join(name + ".o" for name in names))
    lines.append("default main.EXE")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("modules", type=int)
    parser.add_argument("per_module", type=int)
    parser.add_argument("--headers", type=int, default=4000)
    parser.add_argument("--core", type=int, default=500)
    parser.add_argument("--velm-only", action="store_true")
    arguments = parser.parse_args()
    modules, per_module = arguments.modules, arguments.per_module
    headers, core = arguments.headers, arguments.core
    if not 0 < per_module <= headers or core >= headers:
        parser.error("PER_MODULE must be within the pool, CORE below it")
    velm_dir = os.path.join(arguments.directory, "velm")
    names = [module_name(n) for n in range(modules)]

    sources_ns = int(time.mktime((2024, 1, 15, 10, 0, 0, 0, 0, -1))) * 10**9
    objects_ns = sources_ns + 60 * 10**9
    executable_ns = objects_ns + 60 * 10**9
    for folder in range((headers + PER_FOLDER - 1) // PER_FOLDER):
        os.makedirs(os.path.join(velm_dir, "include/lib%02d" % folder), exist_ok=True)
    for number in range(headers):
        write(os.path.join(velm_dir, header_name(number)), "#pragma once\n", sources_ns)
    write(os.path.join(velm_dir, "main.c"), script_text(names), sources_ns)
    for number, name in enumerate(names):
        path = lambda suffix: os.path.join(velm_dir, name + suffix)
        if number:
            write(path(".c"), "", sources_ns)
        write(path(".o"), "", objects_ns)
        prerequisites = [name + ".c"] + [header_name(h)
                                         for h in headers_of(number, headers, per_module, core)]
        write(path(".d"), gcc_depfile_text(name + ".o", prerequisites), objects_ns)
    write(os.path.join(velm_dir, "main.EXE"), "", executable_ns)
    if arguments.velm_only:
        return

    ninja_dir = os.path.join(arguments.directory, "ninja")
    prepared = os.path.join(ninja_dir, "prepared")
    os.makedirs(prepared)
    for root, folders, files in os.walk(os.path.join(velm_dir, "include")):
        target = os.path.join(ninja_dir, os.path.relpath(root, velm_dir))
        os.makedirs(target, exist_ok=True)
        for file in files:
            os.link(os.path.join(root, file), os.path.join(target, file))
    for name in names:
        os.link(os.path.join(velm_dir, name + ".c"), os.path.join(ninja_dir, name + ".c"))
        os.link(os.path.join(velm_dir, name + ".d"), os.path.join(prepared, name + ".d"))
    write(os.path.join(ninja_dir, "build.ninja"), ninja_text(names))


if __name__ == "__main__":
    main()
