#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/services.hpp"

namespace dv::platform::linux_gtk {
namespace {

// The new image must inherit nothing but the standard streams; the web view's
// helper processes see their sockets close and end.
void close_on_exec_all() {
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return;
  int own = dirfd(fds);
  while (dirent* entry = readdir(fds)) {
    int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != own) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  closedir(fds);
}

}  // namespace

ThisProcess::ThisProcess(int argc, char** argv) {
  // Resolved now: after an update has renamed a new file over this path,
  // /proc/self/exe names the old, deleted file.
  std::error_code error;
  executable_ = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) executable_ = std::filesystem::absolute(argv[0]);
  arguments_.assign(argv + 1, argv + argc);
}

void ThisProcess::restart() {
  std::vector<std::string> texts{executable_.string()};
  texts.insert(texts.end(), arguments_.begin(), arguments_.end());
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  close_on_exec_all();
  // The new image keeps the calling thread's signal mask; a worker's blocked
  // signals would stay blocked in the restarted program.
  sigset_t none;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, nullptr);
  execv(executable_.c_str(), argv.data());
  std::perror("restart");
  std::_Exit(1);
}

void ThisProcess::exit(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace dv::platform::linux_gtk
