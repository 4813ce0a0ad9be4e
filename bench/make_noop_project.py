#!/usr/bin/env python3
"""Writes an up-to-date project of 32 modules for the no-op benchmark: the
sources, their objects and the executable, with file times set so that
nothing is out of date, and the same build described three ways: as velm's
make script in the main module, as a Makefile and as a build.ninja (with the
.ninja_log that ninja keeps after a build, so ninja too finds nothing to do).
Every compile and link command is `false`: running any of them fails.

With --depfiles each module also has the depfile a compiler would have
written beside its object (M01.d for M01.OBJ), naming its source and ten
headers that every module shares (H01.H to H10.H, as old as the sources),
and the Makefile includes them all. build.ninja knows nothing of them.

With --small-letters the sources, objects and executable are named in small
letters on disk while the script names them in capitals, as scripts written
for DOS do; with --entries N the directory is filled up to N entries with
files the build does not name.

Usage: make_noop_project.py DIRECTORY [--depfiles] [--small-letters] [--entries N]
"""
import argparse
import os
import struct
import time

from project_files import write

MODULES = ["MAIN"] + ["M%02d" % n for n in range(1, 32)]
HEADERS = ["H%02d.H" % n for n in range(1, 11)]
COMMAND = "false"


def source_text(module):
    lines = ["' %s: one module of the no-op benchmark" % module,
             "DECLARE SUB Work%s ()" % module,
             "SUB Work%s" % module,
             "  PRINT \"%s\"" % module,
             "END SUB"]
    if module == "MAIN":
        lines += ["'begin make", "'  " + COMMAND, "'  " + COMMAND, "'  begin BAS"]
        lines += ["'    %s" % name for name in MODULES]
        lines += ["'end make"]
    return "".join(line + "\r\n" for line in lines)


def makefile_text(depfiles):
    objects = " ".join(m + ".OBJ" for m in MODULES)
    rules = ["MAIN.EXE: %s\n\t%s\n" % (objects, COMMAND)]
    rules += ["%s.OBJ: %s.BAS\n\t%s\n" % (m, m, COMMAND) for m in MODULES]
    if depfiles:
        rules += ["include %s\n" % " ".join(m + ".d" for m in MODULES)]
    return "\n".join(rules)


def depfile_text(module):
    names = [module + ".BAS"] + HEADERS
    return "%s.OBJ: %s\n" % (module, " \\\n ".join(names))


def ninja_text():
    objects = " ".join(m + ".OBJ" for m in MODULES)
    lines = ["rule compile", "  command = " + COMMAND,
             "rule link", "  command = " + COMMAND, ""]
    lines += ["build %s.OBJ: compile %s.BAS" % (m, m) for m in MODULES]
    lines += ["build MAIN.EXE: link " + objects, "default MAIN.EXE", ""]
    return "\n".join(lines)


def murmur_hash_64a(data):
    """The hash ninja's build log keeps of each command."""
    mask = (1 << 64) - 1
    m, r = 0xC6A4A7935BD1E995, 47
    h = (0xDECAFBADDECAFBAD ^ (len(data) * m)) & mask
    whole = len(data) // 8 * 8
    for (k,) in struct.iter_unpack("<Q", data[:whole]):
        k = (k * m) & mask
        k ^= k >> r
        k = (k * m) & mask
        h = ((h ^ k) * m) & mask
    tail = data[whole:]
    if tail:
        for i, byte in enumerate(tail):
            h ^= byte << (8 * i)
        h = (h * m) & mask
    h ^= h >> r
    h = (h * m) & mask
    h ^= h >> r
    return h


def ninja_log_text(output_mtimes_ns):
    command_hash = murmur_hash_64a(COMMAND.encode())
    lines = ["# ninja log v5"]
    lines += ["0\t1\t%d\t%s\t%x" % (mtime, output, command_hash)
              for output, mtime in output_mtimes_ns]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("--depfiles", action="store_true")
    parser.add_argument("--small-letters", action="store_true")
    parser.add_argument("--entries", type=int, default=0)
    arguments = parser.parse_args()
    directory = arguments.directory
    depfiles = arguments.depfiles
    os.makedirs(directory, exist_ok=True)
    on_disk = str.lower if arguments.small_letters else str
    # Sources, then objects a minute later, then the executable: all even
    # seconds, so the two-second stamps keep the order.
    sources_ns = int(time.mktime((2024, 1, 15, 10, 0, 0, 0, 0, -1))) * 10**9
    objects_ns = sources_ns + 60 * 10**9
    executable_ns = objects_ns + 60 * 10**9
    outputs = []
    for module in MODULES:
        write(os.path.join(directory, on_disk(module + ".BAS")), source_text(module), sources_ns)
        write(os.path.join(directory, on_disk(module + ".OBJ")), "object\n", objects_ns)
        outputs.append((module + ".OBJ", objects_ns))
    write(os.path.join(directory, on_disk("MAIN.EXE")), "executable\n", executable_ns)
    outputs.append(("MAIN.EXE", executable_ns))
    if depfiles:
        for header in HEADERS:
            write(os.path.join(directory, header), "' shared\r\n", sources_ns)
        for module in MODULES:
            write(os.path.join(directory, module + ".d"), depfile_text(module), objects_ns)
    write(os.path.join(directory, "Makefile"), makefile_text(depfiles))
    write(os.path.join(directory, "build.ninja"), ninja_text())
    write(os.path.join(directory, ".ninja_log"), ninja_log_text(outputs))
    for number in range(arguments.entries - len(os.listdir(directory))):
        write(os.path.join(directory, "unrelated-%06d.txt" % number), "")


if __name__ == "__main__":
    main()
