// The bundled example built with /J through distcc: a real distccd on
// 127.0.0.1, started and stopped by the test on a free port, compiles every
// module, as its log shows.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/real_tools.h"

namespace velm::e2e {
namespace {

// A port on 127.0.0.1 that nothing listens on: the system picks it.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (probe >= 0) close(probe);
  return port;
}

bool Accepts(int port) {
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected =
      client >= 0 && connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (client >= 0) close(client);
  return connected;
}

// distccd in the foreground, in a process group of its own, its log on its
// standard error into a file; stopped with the group when the object goes.
class DistccDaemon {
 public:
  DistccDaemon(int port, const std::string& log) : port_(port) {
    std::vector<std::string> arguments = {
        "distccd", "--daemon",     "--no-detach",     "--listen",           "127.0.0.1",
        "--allow", "127.0.0.1",    "--port",          std::to_string(port), "--jobs",
        "4",       "--log-stderr", "--log-level=info"};
    // distccd will not compile as root; it takes on another user.
    if (geteuid() == 0) arguments.insert(arguments.end(), {"--user", "nobody"});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      if (log_fd < 0 || null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(null_fd, 1) < 0 ||
          dup2(log_fd, 2) < 0) {
        _exit(126);
      }
      execvp(argv[0], argv.data());
      _exit(127);
    }
    if (log_fd >= 0) close(log_fd);
    if (null_fd >= 0) close(null_fd);
  }
  ~DistccDaemon() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  DistccDaemon(const DistccDaemon&) = delete;
  DistccDaemon& operator=(const DistccDaemon&) = delete;

  // Whether it listens, within ten seconds; false too when it has ended.
  bool Listening() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return false;
      }
      if (Accepts(port_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  int port_;
  pid_t pid_ = 0;
};

// The log lines of the compiles distccd ran to a good end.
std::vector<std::string> CompilesDone(const std::string& log) {
  std::vector<std::string> done;
  for (const std::string& line : ReadLines(log)) {
    if (line.find("COMPILE_OK") != std::string::npos) done.push_back(line);
  }
  return done;
}

TEST(DistccTest, CompilesOfTheExampleGoThroughDistccd) {
  const ExampleProject example("distcc");
  MakeDirectory(example.Beside("distcc"));

  const int port = FreePort();
  ASSERT_NE(port, 0);
  const std::string log = example.Beside("distccd.log");
  DistccDaemon daemon(port, log);
  ASSERT_TRUE(daemon.Listening()) << "distccd (Debian package distcc) did not start:\n"
                                  << ReadFile(log).value_or("");

  const RunResult result =
      example.Make("/2/J", {"DISTCC_HOSTS=127.0.0.1:" + std::to_string(port),
                            // A compile distccd did not do fails instead of being done here.
                            "DISTCC_FALLBACK=0", "DISTCC_DIR=" + example.Beside("distcc")});

  ASSERT_EQ(Ending(result), "exit 0") << result.output;
  EXPECT_EQ(
      WithSecondsMasked(result.output),
      CompileBlock({.command = "distcc cc -c -MMD -O2 -Wall main.c -o main.o"}) +
          CompileBlock({.command = "distcc cc -c -MMD -O2 -Wall greet.c -o greet.o"}) +
          CompileBlock({.command = "distcc cc -c -MMD -O2 -Wall util/text.c -o util/text.o"}) +
          LinkBlock() + kCompletionReport);
  const std::vector<std::string> done = CompilesDone(log);
  ASSERT_EQ(done.size(), 3u) << ReadFile(log).value_or("");
  for (const char* source : {"main.c", "greet.c", "text.c"}) {
    bool named = false;
    for (const std::string& line : done) named = named || line.find(source) != std::string::npos;
    EXPECT_TRUE(named) << source << " was not compiled by distccd";
  }

  const RunResult run = example.RunBuiltProgram("distcc");
  EXPECT_EQ(Ending(run), "exit 0");
  EXPECT_EQ(run.output, "Hello, DISTCC!\n");
}

}  // namespace
}  // namespace velm::e2e
