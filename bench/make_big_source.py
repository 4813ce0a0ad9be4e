#!/usr/bin/env python3
"""Writes a large source file of plausible program text with a make script
at its end, for the reader benchmark.

Lines vary in length (some longer than one 128-byte piece), end with CR LF,
and never hold the script's opening keyword, so the opening-line search has
to read the whole file. The script compiles and links nothing.

Usage: make_big_source.py FILE [MEGABYTES]
"""
import random
import sys

# Program text of the kind a main module holds; {n} and {s} are filled in.
TEMPLATES = [
    "",
    "END IF",
    "NEXT i{n}",
    "  GOSUB Print{n}",
    "  x{n} = x{n} + {n}",
    "' BEGIN of block {n}",
    "  IF count{n} > {n} THEN EXIT DO",
    "  PRINT USING \"###.##\"; total{n}, rate{n}",
    "DECLARE SUB Routine{n} (a AS INTEGER, b AS STRING)",
    "  FOR i{n} = 1 TO {n}: buffer$(i{n}) = SPACE$({n}): NEXT",
    "  LOCATE {n}, 1: COLOR 15, 1: PRINT \"{s}\"",
    "  result{n}& = (value{n}& * 31 + {n}) MOD 65521  ' checksum step, begin again",
    "    SELECT CASE choice{n}: CASE 1 TO 9: GOSUB Menu{n}: CASE ELSE: BEEP: END SELECT",
    "  message$ = \"{s} {s} {s}\" + CHR$(13) + CHR$(10) + \"{s}\" + STRING$({n}, \"-\") "
    "+ \"{s} {s}\" + LEFT$(name$, {n})",
    "DATA {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, "
    "{n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}, {n}",
]
WORDS = ["Ready", "make", "Begin", "total", "file", "not found", "Press a key",
         "begin", "MAKE", "error", "END"]

SCRIPT = ["'begin make", "'", "'", "'begin bas", "'end make"]


def program_lines(rng):
    while True:
        template = rng.choice(TEMPLATES)
        line = template.format(n=rng.randint(0, 99999), s=rng.choice(WORDS))
        # The random words may not join up into the opening keyword.
        if "BEGIN MAKE" in line.upper():
            continue
        yield line


def main():
    path = sys.argv[1]
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    target = size * 1000 * 1000
    rng = random.Random(1)
    chunk, written = [], 0
    with open(path, "wb") as out:
        for line in program_lines(rng):
            data = line.encode("ascii") + b"\r\n"
            chunk.append(data)
            written += len(data)
            if len(chunk) >= 10000:
                out.write(b"".join(chunk))
                chunk = []
            if written >= target:
                break
        chunk.extend(line.encode("ascii") + b"\r\n" for line in SCRIPT)
        out.write(b"".join(chunk))


if __name__ == "__main__":
    main()
