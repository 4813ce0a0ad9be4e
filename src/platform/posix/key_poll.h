#pragma once

namespace velm {

// One waiting key from the terminal on fd, without waiting: 0 when none
// waits or fd is not a terminal (then nothing is read), 27 for Escape
// alone, a negative value for a cursor or function key (its whole escape
// sequence is consumed), else the byte. The terminal's modes are switched
// only for the poll and restored at once.
int PollKey(int fd);

}  // namespace velm
