/* The floor of the whole no-op job: everything velm's no-op run must do on
 * the no-op benchmark's project, and nothing else, with the fewest system
 * calls that do it, as a static C program. noop_floor.c does the file work
 * alone; this adds the rest of the job that velm cannot leave out:
 *   - the folder lock: flock on the current directory;
 *   - local time: every file time converted to local time (the C library
 *     reads the zone file once);
 *   - the script read whole, every name it stands for looked up (the
 *     executable, each module's source and object);
 *   - .velm_log read whole;
 *   - one listing of the directory (the modules' depfiles are not there: a
 *     lookup that misses is answered from one listing);
 *   - the response file written and deleted;
 *   - one line of report.
 * Files are left for the exit to close, the listing reuses the lock's
 * descriptor, each file is read with one read into a buffer larger than it.
 * What velm does beyond this (its start-up, its own bookkeeping) is what the
 * benchmark's ratio against this floor shows.
 *
 * Built by noop_bench.sh with `cc -static -O2`; not part of the CMake build.
 * Usage: noop_job_floor SCRIPT (in the project's directory). Exits 0 when
 * every name was found and every step succeeded. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

enum { kScriptBytes = 1 << 16, kLogBytes = 1 << 20, kListingBytes = 1 << 15, kNameBytes = 64 };

static char response[1 << 14];
static size_t response_length;
static long local_minutes; /* sums the converted times, so none is left out */

static int Found(int folder, const char* module, const char* extension) {
  char path[kNameBytes + 8];
  struct stat status;
  struct tm local;
  snprintf(path, sizeof path, "%s%s", module, extension);
  if (fstatat(folder, path, &status, 0) != 0) return 0;
  localtime_r(&status.st_mtime, &local);
  local_minutes += local.tm_min;
  return 1;
}

static void AddResponseLine(const char* module, const char* extension, const char* end) {
  response_length += (size_t)snprintf(response + response_length,
                                      sizeof response - response_length, "%s%s%s\r\n", module,
                                      extension, end);
}

int main(int argc, char** argv) {
  static char script[kScriptBytes], log[kLogBytes], listing[kListingBytes];
  if (argc != 2) return 2;
  const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || flock(folder, LOCK_EX | LOCK_NB) != 0) return 2;

  const int script_fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (script_fd < 0) return 2;
  const ssize_t size = read(script_fd, script, sizeof script - 1);
  if (size <= 0) return 2;
  script[size] = '\0';

  const char* line = strstr(script, "begin BAS");
  if (line == NULL) return 2;
  int names = 1;
  int found = Found(folder, "MAIN", ".EXE");
  char last[kNameBytes] = "";
  for (line = strchr(line, '\n'); line != NULL; line = strchr(line + 1, '\n')) {
    char module[kNameBytes];
    if (sscanf(line + 1, "' %63s", module) != 1 || strcmp(module, "end") == 0) break;
    found += Found(folder, module, ".BAS") + Found(folder, module, ".OBJ");
    names += 2;
    if (last[0] != '\0') AddResponseLine(last, ".OBJ", "+");
    strcpy(last, module);
  }
  AddResponseLine(last, ".OBJ", "");
  AddResponseLine("MAIN", ".EXE", "");
  AddResponseLine(";", "", "");

  const int log_fd = open(".velm_log", O_RDONLY | O_CLOEXEC);
  if (log_fd < 0 || read(log_fd, log, sizeof log) <= 0) return 2;

  long listed;
  while ((listed = syscall(SYS_getdents64, folder, listing, sizeof listing)) > 0) {
  }
  if (listed < 0) return 2;

  const int response_fd = open("VELM.RSP", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (response_fd < 0) return 2;
  if (write(response_fd, response, response_length) != (ssize_t)response_length) return 2;
  if (unlink("VELM.RSP") != 0) return 2;

  char report[80];
  const int length = snprintf(report, sizeof report, "\r\n %d of %d names found (%ld).\r\n",
                              found, names, local_minutes % 60);
  if (write(STDOUT_FILENO, report, (size_t)length) != length) return 1;
  return found == names ? 0 : 1;
}
