// The texts that --type ID=- reads from standard input, and the prompt for them on a terminal.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "PrintDialog.h"

namespace printdialog {

namespace {

// What the signal handlers need while a prompt is up: the terminal as it was, as the prompt has
// it, and the prompt to show again after a stop. Set before the handlers go in.
struct Prompt {
  int fd = -1;
  int errFd = -1;
  struct termios saved {};
  struct termios quiet {};
  char text[512] = {};
  size_t length = 0;
};
Prompt prompt;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGQUIT};

void onEnd(int sig) {
  tcsetattr(prompt.fd, TCSANOW, &prompt.saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

void onStop(int);

void setStopHandler() {
  struct sigaction action {};
  action.sa_handler = onStop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
}

// Ctrl-Z: the terminal as it was while the program is stopped, the prompt's again (no echo) once
// it goes on, and the prompt shown again. What was typed before the stop is kept: it has been read
// byte by byte, and NOFLSH keeps the stop character from flushing what has not.
void onStop(int) {
  const int savedErrno = errno;
  tcsetattr(prompt.fd, TCSANOW, &prompt.saved);
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stopped here until continued (fg)
  setStopHandler();
  tcsetattr(prompt.fd, TCSANOW, &prompt.quiet);
  if (write(prompt.errFd, "\n", 1) < 0 || write(prompt.errFd, prompt.text, prompt.length) < 0) {
    // nothing to do: the prompt is a courtesy
  }
  errno = savedErrno;
}

void startPrompt(FILE* in, FILE* err, const std::string& id) {
  prompt.fd = fileno(in);
  prompt.errFd = fileno(err);
  prompt.quiet = prompt.saved;
  // Without echo, and byte by byte (the line editing is ours): what was typed before a stop is
  // then read already, and no shell that reads the terminal while this program is stopped gets it.
  prompt.quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  prompt.quiet.c_lflag |= NOFLSH;
  prompt.quiet.c_cc[VMIN] = 1;
  prompt.quiet.c_cc[VTIME] = 0;
  const std::string text = "printdialog: text for the field \"" + id + "\": ";
  prompt.length = std::min(text.size(), sizeof prompt.text);
  memcpy(prompt.text, text.data(), prompt.length);
  for (int sig : kEndingSignals) signal(sig, onEnd);
  setStopHandler();
  // Echo goes off before the prompt shows, so nothing typed after the prompt is ever echoed.
  tcsetattr(prompt.fd, TCSAFLUSH, &prompt.quiet);
  fwrite(prompt.text, 1, prompt.length, err);
  fflush(err);
}

void endPrompt(FILE* err) {
  // TCSANOW, not TCSAFLUSH: lines typed ahead for the next field stay.
  tcsetattr(prompt.fd, TCSANOW, &prompt.saved);
  for (int sig : kEndingSignals) signal(sig, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  fputc('\n', err);
}

}  // namespace

bool readFieldText(FILE* in, FILE* err, const std::string& id, std::string& out, std::string& why) {
  const bool terminal = isatty(fileno(in)) && tcgetattr(fileno(in), &prompt.saved) == 0;
  if (terminal) startPrompt(in, err, id);
  std::string line;
  line.reserve(kLongestTypedText);  // never moved, so that the one buffer is wiped at the end
  bool ended = false, tooLong = false;
  for (;;) {
    int c = getc(in);
    if (terminal && c != EOF) {
      // The terminal's own line editing, which is off while the prompt reads byte by byte.
      const unsigned char byte = static_cast<unsigned char>(c);
      if (byte == prompt.saved.c_cc[VEOF]) c = line.empty() ? EOF : '\n';
      if (byte == '\r') c = '\n';
      if (byte == prompt.saved.c_cc[VERASE] || byte == 0x7F || byte == '\b') {
        if (!line.empty()) line.pop_back();
        continue;
      }
      if (byte == prompt.saved.c_cc[VKILL]) {
        line.clear();
        continue;
      }
    }
    if (c == EOF) {
      ended = line.empty();
      break;
    }
    if (c == '\n') break;
    if (line.size() == kLongestTypedText) {
      tooLong = true;
      break;
    }
    line += static_cast<char>(c);
  }
  if (terminal) endPrompt(err);
  while (!line.empty() && line.back() == '\r') line.pop_back();
  const bool ok = !ended && !tooLong;
  if (ok) out = line;
  if (ended) why = "no text for the field \"" + id + "\" on standard input";
  if (tooLong)
    why = "the text for the field \"" + id + "\" is longer than " + std::to_string(kLongestTypedText) + " bytes";
  explicit_bzero(line.data(), line.size());
  return ok;
}

}  // namespace printdialog
