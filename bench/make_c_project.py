#!/usr/bin/env python3
"""Writes a C project of 32 modules for the parallel-compile benchmark: main.c,
which holds velm's make script in a block comment and calls one function of
every other module, and m01.c to m31.c, each with enough code that the real
C compiler takes a noticeable time over it at -O2. The same build is written
as a Makefile.

Usage: make_c_project.py DIRECTORY [FUNCTIONS_PER_MODULE]
"""
import os
import sys

MODULES = ["m%02d" % n for n in range(1, 32)]
COMPILER = "cc -c -O2"


def module_text(module, functions):
    parts = ["/* %s: one module of the parallel-compile benchmark. */" % module]
    for i in range(functions):
        parts.append("""
static double %(m)s_step%(i)d(const double *v, int n, int k) {
  double acc = %(i)d.0;
  for (int j = 0; j < n; ++j) {
    switch ((j + k) %% 5) {
      case 0: acc += v[j] * %(a)d; break;
      case 1: acc -= v[j] / (%(b)d + 1.5); break;
      case 2: acc *= 1.0 + v[j] * 0.001; break;
      case 3: acc = acc > v[j] ? acc - v[j] : acc + v[j]; break;
      default: acc += (double)(j * k %% %(c)d); break;
    }
  }
  return acc;
}""" % {"m": module, "i": i, "a": i % 7 + 1, "b": i % 5, "c": i + 3})
    calls = " +\n         ".join("%s_step%d(v, n, k + %d)" % (module, i, i)
                                for i in range(functions))
    parts.append("""
double %s_work(const double *v, int n, int k) {
  return %s;
}
""" % (module, calls))
    return "\n".join(parts)


def main_text():
    script = ["BEGIN MAKE", "'  " + COMPILER, "'  velm-link -O2", "'  begin c",
              "'    main.c -o main.o"]
    script += ["'    %s.c -o %s.o" % (m, m) for m in MODULES]
    script += ["'  begin o", "'end make"]
    declarations = "".join("double %s_work(const double *v, int n, int k);\n" % m
                           for m in MODULES)
    calls = "".join("  sum += %s_work(v, 8, %d);\n" % (m, i) for i, m in enumerate(MODULES))
    return ("/* The main module of the parallel-compile benchmark.\n\n   " +
            "\n   ".join(script) + "\n*/\n\n#include <stdio.h>\n\n" + declarations +
            "\nint main(void) {\n  const double v[8] = {1, 2, 3, 4, 5, 6, 7, 8};\n"
            "  double sum = 0;\n" + calls + "  printf(\"%.0f\\n\", sum);\n  return 0;\n}\n")


def makefile_text():
    objects = " ".join(["main.o"] + [m + ".o" for m in MODULES])
    rules = ["main.EXE: %s\n\tcc %s -o main.EXE -O2\n" % (objects, objects)]
    rules += ["%s.o: %s.c\n\t%s %s.c -o %s.o\n" % (m, m, COMPILER, m, m)
              for m in ["main"] + MODULES]
    return "\n".join(rules)


def write(path, text):
    with open(path, "w") as out:
        out.write(text)


def main():
    directory = sys.argv[1]
    functions = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    os.makedirs(directory, exist_ok=True)
    write(os.path.join(directory, "main.c"), main_text())
    for module in MODULES:
        write(os.path.join(directory, module + ".c"), module_text(module, functions))
    write(os.path.join(directory, "Makefile"), makefile_text())


if __name__ == "__main__":
    main()
