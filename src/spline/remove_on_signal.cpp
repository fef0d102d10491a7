#include "spline/remove_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>

namespace {

constexpr std::array<int, 4> EndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

// The handler may only use what is safe in a signal handler, so the path
// lives in a fixed buffer.
char pathToRemove[PATH_MAX];
volatile sig_atomic_t armed = 0;
std::array<struct sigaction, EndingSignals.size()> previousActions;

void RemoveAndEnd(int signalNumber) {
  if (armed) ::unlink(pathToRemove);
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& path) {
  if (path.size() >= sizeof pathToRemove) return;  // no such file can be created anyway
  std::memcpy(pathToRemove, path.c_str(), path.size() + 1);
  armed = 1;
  for (size_t i = 0; i < EndingSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (int other : EndingSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(EndingSignals[i], nullptr, &previousActions[i]);
    if (previousActions[i].sa_handler != SIG_IGN) ::sigaction(EndingSignals[i], &action, nullptr);
  }
}

RemoveOnSignal::~RemoveOnSignal() {
  if (!armed) return;
  for (size_t i = 0; i < EndingSignals.size(); ++i) ::sigaction(EndingSignals[i], &previousActions[i], nullptr);
  armed = 0;
}
