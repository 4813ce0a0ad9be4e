#!/usr/bin/env python3
"""Writes a project of MODULES empty modules in one folder for the big-build
benchmark: main.c, whose make script compiles every module with the
stand-in compiler trivial_cc (`trivial_cc -MMD SOURCE -o OBJECT`, the short
form, /2) and links with velm-link, m000001.c onwards (empty), the header
trivial.h that trivial_cc's depfiles name, and objects.txt: every object in
script order, one a line, which the stand-in link driver checks it got.

Usage: make_big_build.py DIRECTORY MODULES
"""
import os
import sys


def main():
    directory, modules = sys.argv[1], int(sys.argv[2])
    os.makedirs(directory, exist_ok=True)
    names = ["main"] + ["m%06d" % n for n in range(1, modules)]
    script = ["BEGIN MAKE", "'  trivial_cc -MMD", "'  velm-link", "'  begin c"]
    script += ["'    %s.c -o %s.o" % (name, name) for name in names]
    script += ["'  begin o", "'end make"]
    with open(os.path.join(directory, "main.c"), "w") as out:
        out.write("/* The big-build benchmark: %d modules.\n\n   " % modules +
                  "\n   ".join(script) + "\n*/\n")
    for name in names[1:]:
        open(os.path.join(directory, name + ".c"), "w").close()
    with open(os.path.join(directory, "trivial.h"), "w") as out:
        out.write("/* named by every depfile of the big-build benchmark */\n")
    with open(os.path.join(directory, "objects.txt"), "w") as out:
        out.write("".join(name + ".o\n" for name in names))


if __name__ == "__main__":
    main()
