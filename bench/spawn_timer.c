/* spawn_timer: runs a command many times and times each run, whole process,
   with as little of its own cost around the run as it can: posix_spawn
   (which glibc implements with a clone that shares the caller's memory, so
   no page tables are copied), no shell, standard input and output on
   /dev/null opened once, the clock read right before the spawn and right
   after the wait. A bash loop adds a fork of bash itself to every run;
   this adds a few microseconds.

   Usage: spawn_timer [-w WARMUP] [-n RUNS] [-t TIMES_FILE] [-p] COMMAND [ARGUMENTS...]
     -w  untimed runs first (default 3)
     -n  timed runs (default 100)
     -t  every timed run's wall time in milliseconds, one a line, to this file
     -p  standard output into a pipe that is read and thrown away, for
         commands that behave otherwise when it is /dev/null (GNU grep stops
         at its first match then)
   Prints "median MS min MS max MS" on one line. Exits 2 when a run fails
   (the command cannot start, or exits other than 0), 125 on a usage error.

   Built by the benchmarks with cc -O2; not part of the CMake build. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

static int CompareDoubles(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* One run of the command; its wall time in milliseconds, or a negative
   number when it failed. */
static double RunOnce(char** command, int null_fd, int through_pipe) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, null_fd, STDIN_FILENO);
  int pipe_fds[2] = {-1, -1};
  if (through_pipe) {
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, null_fd, STDOUT_FILENO);
  }
  pid_t child;
  const double start = NowMs();
  const int spawned = posix_spawnp(&child, command[0], &actions, NULL, command, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (through_pipe) close(pipe_fds[1]);
  if (spawned != 0) {
    fprintf(stderr, "spawn_timer: cannot run %s: %s\n", command[0], strerror(spawned));
    if (through_pipe) close(pipe_fds[0]);
    return -1;
  }
  if (through_pipe) {
    static char sink[1 << 16];
    while (read(pipe_fds[0], sink, sizeof sink) > 0) {
    }
    close(pipe_fds[0]);
  }
  int status;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  const double elapsed = NowMs() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "spawn_timer: %s failed (status %d)\n", command[0], status);
    return -1;
  }
  return elapsed;
}

int main(int argc, char** argv) {
  long warmup = 3, runs = 100;
  const char* times_path = NULL;
  int through_pipe = 0, option;
  while ((option = getopt(argc, argv, "+w:n:t:p")) != -1) {
    switch (option) {
      case 'w': warmup = strtol(optarg, NULL, 10); break;
      case 'n': runs = strtol(optarg, NULL, 10); break;
      case 't': times_path = optarg; break;
      case 'p': through_pipe = 1; break;
      default: return 125;
    }
  }
  if (optind >= argc || runs < 1 || warmup < 0) {
    fputs("usage: spawn_timer [-w WARMUP] [-n RUNS] [-t TIMES_FILE] [-p] COMMAND [ARGS...]\n",
          stderr);
    return 125;
  }
  char** command = argv + optind;
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) {
    perror("spawn_timer: /dev/null");
    return 125;
  }
  for (long i = 0; i < warmup; ++i) {
    if (RunOnce(command, null_fd, through_pipe) < 0) return 2;
  }
  double* times = malloc(sizeof *times * (size_t)runs);
  if (times == NULL) return 125;
  for (long i = 0; i < runs; ++i) {
    times[i] = RunOnce(command, null_fd, through_pipe);
    if (times[i] < 0) return 2;
  }
  if (times_path != NULL) {
    FILE* out = fopen(times_path, "w");
    if (out == NULL) {
      perror("spawn_timer: cannot write the times");
      return 125;
    }
    for (long i = 0; i < runs; ++i) fprintf(out, "%.4f\n", times[i]);
    if (fclose(out) != 0) return 125;
  }
  qsort(times, (size_t)runs, sizeof *times, CompareDoubles);
  const double median =
      runs % 2 ? times[runs / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2;
  printf("median %.4f min %.4f max %.4f\n", median, times[0], times[runs - 1]);
  return 0;
}
