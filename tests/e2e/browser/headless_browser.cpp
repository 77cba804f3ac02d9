/*
 * Starts a Chromium process and drives it with DevTools commands, sent as NUL-terminated JSON over
 * a pair of pipes. Commands go out through call(), which reads until the reply with its own id
 * arrives and queues the events it meets on the way; awaitEvent() looks in that queue before it
 * reads more. The page helpers are built on these two and need the session id from openPage().
 * Replies and events share one read buffer and one event queue, with no locking, so an object
 * belongs to one thread at a time. The base64 functions at the end turn bytes into text and back.
 */
#include "headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace corvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A descriptor above the ones the child is given, so that moving it to 3 or 4 is a real dup2 (which
// clears close-on-exec) and never lands on the other one.
int highCopy(int fd) {
  // Takes the lowest free number from 10 up: if pipe2 gave 3 and 10 is free, the copy is 10 and 3
  // is closed. The caller then owns only the copy.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return copy;
}

// Polls every 20 ms and reaps the child when it has ended. A waitpid error, such as no such child,
// also counts as gone. The check comes before the clock, so even a zero timeout looks once.
bool waitForExit(int pid, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  do {
    int status = 0;
    const int done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || done < 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < deadline);
  return false;
}

// A character's position is its 6-bit value: A is 0 and / is 63. Both base64 functions depend on
// this order.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

HeadlessBrowser::HeadlessBrowser(const std::string& program, const std::filesystem::path& workDir,
                                 const std::vector<std::string>& loopbackNames) {
  std::filesystem::create_directories(workDir);
  std::array<int, 2> toBrowser{};
  std::array<int, 2> fromBrowser{};
  // An early return leaves write_ and pid_ at -1, so started() is false and the destructor has
  // nothing to close or wait for.
  if (::pipe2(toBrowser.data(), O_CLOEXEC) != 0) return;
  if (::pipe2(fromBrowser.data(), O_CLOEXEC) != 0) {
    ::close(toBrowser[0]);
    ::close(toBrowser[1]);
    return;
  }
  // The parent closes both child ends after the spawn. If it kept its copy of the output end,
  // read_ would never report end of file when the browser dies.
  const int childIn = highCopy(toBrowser[0]);
  const int childOut = highCopy(fromBrowser[1]);
  write_ = toBrowser[1];
  read_ = fromBrowser[0];

  const std::string log = (workDir / "chromium.log").string();
  std::string resolver;
  for (const auto& name : loopbackNames) resolver += "MAP " + name + " 127.0.0.1, ";
  resolver += "MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1";
  std::vector<std::string> args{
      program, "--headless", "--remote-debugging-pipe",
      // Root (the test machines) cannot use the sandbox; the pages are our own.
      "--no-sandbox", "--disable-gpu", "--user-data-dir=" + (workDir / "profile").string(), "--no-first-run",
      "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
      "--disable-default-apps", "--disable-extensions", "--disable-sync", "--metrics-recording-only",
      "--password-store=basic", "--host-resolver-rules=" + resolver, "--window-size=1280,800", "about:blank"};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers lead into the strings of args, so args must not be changed or destroyed before
  // the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childIn, 3);
  posix_spawn_file_actions_adddup2(&actions, childOut, 4);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added: descriptor 1 must already be the log when 2 is
  // made a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  ::close(childIn);
  ::close(childOut);
}

// Waits up to 5 seconds for the reply to the close command and 10 for the exit, then kills and
// waits up to 5 more. Exceptions are caught because one leaving a destructor would end the test
// program.
HeadlessBrowser::~HeadlessBrowser() {
  if (pid_ > 0) {
    try {
      if (write_ >= 0) call("Browser.close", Json::object(), {}, std::chrono::seconds(5));
    } catch (const std::exception&) {
      // The browser goes by its process id below.
    }
    if (!waitForExit(pid_, std::chrono::seconds(10))) {
      ::kill(pid_, SIGKILL);
      // Reaps the killed process, which would otherwise stay as a zombie until the test program
      // ends.
      waitForExit(pid_, std::chrono::seconds(5));
    }
  }
  if (write_ >= 0) ::close(write_);
  if (read_ >= 0) ::close(read_);
}

bool HeadlessBrowser::sendMessage(const Json& message) {
  std::string text = message.dump();
  text.push_back('\0');
  std::size_t sent = 0;
  while (sent < text.size()) {
    // A pipe may accept only part of a long message, so the loop continues from the first unsent
    // byte.
    const ssize_t n = ::write(write_, text.data() + sent, text.size() - sent);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<HeadlessBrowser::Json> HeadlessBrowser::readMessage(Clock::time_point deadline) {
  for (;;) {
    // One read may bring several messages or part of one. From {"id":1}, a NUL and {"me, the first
    // message is returned and {"me stays in buffer_ for the next call. Buffered messages are
    // handed out even after the deadline, since the clock is checked later.
    if (const auto end = buffer_.find('\0'); end != std::string::npos) {
      // With exceptions turned off, text that is not JSON gives a discarded value, which is
      // skipped.
      Json message = Json::parse(buffer_.substr(0, end), nullptr, false);
      buffer_.erase(0, end + 1);
      if (!message.is_discarded()) return message;
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{read_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides whether to
    // go on.
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    std::array<char, 65536> chunk{};
    const ssize_t n = ::read(read_, chunk.data(), chunk.size());
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk.data(), static_cast<std::size_t>(n));
  }
}

std::optional<HeadlessBrowser::Json> HeadlessBrowser::call(const std::string& method, Json params,
                                                           const std::string& session,
                                                           std::chrono::milliseconds timeout) {
  lastError_.clear();
  const int id = ++nextId_;
  Json message{{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session.empty()) message["sessionId"] = session;
  if (!started() || !sendMessage(message)) {
    lastError_ = "the browser is not running";
    return std::nullopt;
  }
  const auto deadline = Clock::now() + timeout;
  while (auto reply = readMessage(deadline)) {
    if (!reply->contains("id")) {
      // An event that arrives while a reply is awaited is kept, so that a later awaitEvent() can
      // still find it.
      events_.push_back(std::move(*reply));
      continue;
    }
    // A reply with another id belongs to an earlier command that was given up on; it is dropped so
    // that it cannot pass for this one's.
    if ((*reply)["id"] != id) continue;
    if (reply->contains("error")) {
      lastError_ = (*reply)["error"].dump();
      return std::nullopt;
    }
    return (*reply)["result"];
  }
  lastError_ = method + ": no answer in time";
  return std::nullopt;
}

std::string HeadlessBrowser::openPage() {
  const auto target = call("Target.createTarget", {{"url", "about:blank"}});
  if (!target) return {};
  // With flatten, the page's commands and events travel over this same pipe, marked by a
  // sessionId, which is how call() addresses them.
  const auto attached =
      call("Target.attachToTarget", {{"targetId", (*target)["targetId"]}, {"flatten", true}});
  if (!attached) return {};
  std::string session = (*attached)["sessionId"];
  // Page.enable makes the browser send page events; without it navigate() would wait in vain for
  // the load event.
  if (!call("Page.enable", Json::object(), session) || !call("Runtime.enable", Json::object(), session))
    return {};
  return session;
}

bool HeadlessBrowser::navigate(const std::string& session, const std::string& url) {
  // Old load events must go before the command is sent: one left from an earlier page would end
  // the wait at once. Clearing after the command could lose the new event, which call() may
  // already have queued.
  std::erase_if(events_, [](const Json& e) { return e["method"] == "Page.loadEventFired"; });
  const auto result = call("Page.navigate", {{"url", url}}, session);
  // A failed navigation can still come back as a normal reply, with the reason in errorText.
  if (!result || result->contains("errorText")) {
    if (result) lastError_ = (*result)["errorText"];
    return false;
  }
  return awaitEvent("Page.loadEventFired", std::chrono::seconds(15)).has_value();
}

std::optional<HeadlessBrowser::Json> HeadlessBrowser::evaluate(const std::string& session,
                                                               const std::string& expression) {
  const auto result =
      call("Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
           session);
  if (!result) return std::nullopt;
  if (result->contains("exceptionDetails")) {
    lastError_ = (*result)["exceptionDetails"].dump();
    return std::nullopt;
  }
  const Json& value = (*result)["result"];
  // An expression that gives undefined has no "value" and yields a JSON null, so callers can tell
  // it from the empty optional of a failure.
  return value.contains("value") ? value["value"] : Json();
}

std::optional<HeadlessBrowser::Json> HeadlessBrowser::awaitEvent(const std::string& method,
                                                                 std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if ((*it)["method"] == method) {
        Json event = std::move(*it);
        // Erasing invalidates the iterator, so the event is moved out first and the loop is left
        // right away.
        events_.erase(it);
        return event;
      }
    }
    auto message = readMessage(deadline);
    if (!message) return std::nullopt;
    // A message with an id is a late reply that no call is waiting for, so only events are kept.
    if (!message->contains("id")) events_.push_back(std::move(*message));
  }
}

std::optional<std::string> HeadlessBrowser::screenshot(const std::string& session) {
  const auto shot = call("Page.captureScreenshot", {{"format", "png"}}, session);
  if (!shot) return std::nullopt;
  return base64Decode((*shot)["data"].get<std::string>());
}

// Gathers bits in value and emits six at a time. "Hi" is 0x48 0x69: the first byte gives 18 (S)
// and leaves 2 bits, the second gives 6 (G) and leaves 4. Those are shifted left by 2 to make 36
// (k), and one = pads the result to "SGk=". Old high bits that overflow out of value have already
// been emitted.
std::string base64Encode(const std::string& bytes) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (const unsigned char c : bytes) {
    value = (value << 8U) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(value >> static_cast<unsigned>(bits)) & 0x3FU]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(value << static_cast<unsigned>(6 - bits)) & 0x3FU]);
  while (out.size() % 4 != 0) out.push_back('=');
  return out;
}

std::string base64Decode(const std::string& text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (const char c : text) {
    const auto at = kAlphabet.find(c);
    // Skips the = padding, line breaks and whatever else is outside the alphabet, so malformed
    // text is not reported.
    if (at == std::string_view::npos) continue;
    value = (value << 6U) | static_cast<unsigned>(at);
    bits += 6;
    // A byte is complete at 8 bits: S and G give 12, so H comes out and 4 are kept; k makes 10, so
    // i comes out. The last 2 bits are filler and are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> static_cast<unsigned>(bits)) & 0xFFU));
    }
  }
  return out;
}

}  // namespace corvane::testing
