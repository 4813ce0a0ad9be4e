"""What the project generators of bench/ share: writing a file with a given
modification time, and a depfile laid out as gcc writes it."""

import os


def write(path, text, mtime_ns=None):
    # newline="": the text is written as given, CR LF lines included.
    with open(path, "w", newline="") as out:
        out.write(text)
    if mtime_ns is not None:
        os.utime(path, ns=(mtime_ns, mtime_ns))


def gcc_depfile_text(target, prerequisites):
    # As gcc writes it: the target, then the prerequisites in the order
    # given, lines continued before they pass 72 columns and the
    # continuations indented by one blank.
    lines, line = [], target + ":"
    for prerequisite in prerequisites:
        if len(line) + 1 + len(prerequisite) > 72 and not line.endswith(":"):
            lines.append(line + " \\")
            line = ""
        line += " " + prerequisite
    return "\n".join(lines + [line]) + "\n"
