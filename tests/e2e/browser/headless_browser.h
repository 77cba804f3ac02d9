#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::testing {

// Debian's chromium, headless, driven over its DevTools pipe (file descriptors 3 and 4): it opens no
// port of its own, reaches nothing but the loopback and downloads nothing. Every wait is bounded.
class HeadlessBrowser {
 public:
  using Json = nlohmann::json;

  // Starts `program` with a throw-away profile under `workDir`; `started()` tells whether it runs.
  // `loopbackNames` resolve to 127.0.0.1 (made-up sites whose pages the bridge serves, as after a
  // DNS rebinding); every other name but "localhost" fails to resolve.
  HeadlessBrowser(const std::string& program, const std::filesystem::path& workDir,
                  const std::vector<std::string>& loopbackNames = {});
  // Closes the browser politely, then by its process id if it lingers.
  ~HeadlessBrowser();
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0 && write_ >= 0; }

  // One DevTools command, to the browser or to an attached page's `session`: its result, or nothing
  // when the browser answered with an error (kept in `lastError()`) or not in time.
  std::optional<Json> call(const std::string& method, Json params = Json::object(),
                           const std::string& session = {},
                           std::chrono::milliseconds timeout = std::chrono::seconds(15));
  [[nodiscard]] const std::string& lastError() const { return lastError_; }

  // A new tab, attached: the session id its commands go to (empty on failure).
  std::string openPage();
  // Navigates and waits for the load event; false when the page did not load.
  bool navigate(const std::string& session, const std::string& url);
  // An expression's value (promises awaited), or nothing when it threw.
  std::optional<Json> evaluate(const std::string& session, const std::string& expression);
  // The next event named `method` (of any session), waiting for it up to `timeout`.
  std::optional<Json> awaitEvent(const std::string& method, std::chrono::milliseconds timeout);
  // The page as a PNG file's bytes.
  std::optional<std::string> screenshot(const std::string& session);

 private:
  bool sendMessage(const Json& message);
  std::optional<Json> readMessage(std::chrono::steady_clock::time_point deadline);

  int pid_ = -1;
  int write_ = -1;
  int read_ = -1;
  int nextId_ = 0;
  std::string buffer_;
  std::deque<Json> events_;
  std::string lastError_;
};

std::string base64Encode(const std::string& bytes);
std::string base64Decode(const std::string& text);

}  // namespace corvane::testing
