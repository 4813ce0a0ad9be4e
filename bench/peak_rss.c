/* peak_rss: runs a command and prints the peak resident set size of that
   process alone, in kilobytes (its VmHWM, read as it exits), leaving out
   the processes it starts.

   /usr/bin/time -v reports the largest of the process and every child it
   waited for, so for a build it names the compiler or the linker, not the
   tool that ran them. Here the command runs traced, and only it: when it
   is about to exit (PTRACE_EVENT_EXIT, before its memory is released) its
   /proc/PID/status is read. Its children are not traced and run as usual;
   a signal the command receives is handed on to it unchanged.

   Usage: peak_rss REPORT COMMAND [ARGUMENTS...]
   Writes the peak, in kilobytes, as one line to the file REPORT, so that
   the command's own output can go where the caller sends it. Exits with
   the command's status (128 + N when signal N ended it), 125 when it
   cannot measure.

   Built by bench/scale_bench.sh with cc -O2; Linux only. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

static long read_peak_kb(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE *status = fopen(path, "r");
  if (status == NULL) return -1;
  long peak = -1;
  while (fgets(line, sizeof line, status) != NULL) {
    if (strncmp(line, "VmHWM:", 6) == 0) {
      peak = strtol(line + 6, NULL, 10);
      break;
    }
  }
  fclose(status);
  return peak;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fputs("usage: peak_rss REPORT COMMAND [ARGUMENTS...]\n", stderr);
    return 125;
  }
  FILE *report = fopen(argv[1], "w");
  if (report == NULL) {
    perror("peak_rss: cannot write the report");
    return 125;
  }
  pid_t child = fork();
  if (child < 0) {
    perror("peak_rss: fork");
    return 125;
  }
  if (child == 0) {
    fclose(report);
    if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0) {
      perror("peak_rss: ptrace");
      _exit(125);
    }
    execvp(argv[2], argv + 2);
    fprintf(stderr, "peak_rss: cannot run %s: %s\n", argv[2], strerror(errno));
    _exit(127);
  }
  long peak = -1;
  int first_stop = 1;
  for (;;) {
    int status;
    if (waitpid(child, &status, 0) < 0) {
      if (errno == EINTR) continue;
      perror("peak_rss: waitpid");
      return 125;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (peak < 0) {
        fputs("peak_rss: the command ended before its peak was read\n", stderr);
        return 125;
      }
      fprintf(report, "%ld\n", peak);
      if (fclose(report) != 0) {
        perror("peak_rss: cannot write the report");
        return 125;
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (!WIFSTOPPED(status)) continue;
    int signal_to_pass = 0;
    if (first_stop && WSTOPSIG(status) == SIGTRAP) {
      /* The stop after execvp: from here on only the exit and further
         execs stop it. PTRACE_O_EXITKILL: the command does not outlive
         this program. */
      first_stop = 0;
      ptrace(PTRACE_SETOPTIONS, child, NULL,
             (void *)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL));
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = read_peak_kb(child);
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
      /* A further exec (a wrapper script's): the peak is the last image's. */
    } else {
      signal_to_pass = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, child, NULL, (void *)(long)signal_to_pass);
  }
}
