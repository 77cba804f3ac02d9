#pragma once

// The hand-off of generic "command" texts between the WebSocket layer and the command monitor.
//
//   WebSocket task                                 command monitor thread
//   auto turn = co_await relay.awaitTurn(use_awaitable);
//   if (!relay.submit(text)) reply busy;           if (auto text = relay.take()) {
//   auto answer = co_await relay.awaitAnswer(          ... read it ...
//       deadline, use_awaitable);                      relay.complete();
//   reply(answer.value_or(no_data));               }
//
// One command at a time. The waiting task resumes as soon as the monitor completes the command, or
// at the deadline: a command the monitor has not taken by then is withdrawn, one it is working on is
// abandoned (the relay stays busy until the monitor completes it, and nobody is answered).
//
// Relays take turns: a task that holds a Turn (from awaitTurn) is the only one submitting and
// awaiting; the others wait for theirs in order of arrival, suspended, holding up nobody else.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace aerohub {

class CommandRelay {
 public:
  using Clock = std::chrono::steady_clock;

  // The answer given after the first: nothing ever writes another result.
  static constexpr const char* kNoData = R"({"response":"no_data"})";

  CommandRelay() = default;
  CommandRelay(const CommandRelay&) = delete;
  CommandRelay& operator=(const CommandRelay&) = delete;

  // A relay's turn; the next waiting relay gets its own when this one is destroyed.
  class Turn {
   public:
    Turn() = default;  // holds no turn
    Turn(Turn&& other) noexcept : relay_(std::exchange(other.relay_, nullptr)) {}
    Turn& operator=(Turn&&) = delete;
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() {
      if (relay_ != nullptr) relay_->endTurn();
    }

   private:
    friend class CommandRelay;
    explicit Turn(CommandRelay* relay) : relay_(relay) {}
    CommandRelay* relay_ = nullptr;
  };

  // WebSocket side: completes with a Turn once every relay that asked before has ended its own.
  // Completions run on the caller's executor, never inside this call.
  template <typename Token>
  auto awaitTurn(Token&& token) {
    return boost::asio::async_initiate<Token, void(Turn)>(
        [this](auto handler) {
          auto executor = boost::asio::get_associated_executor(handler);
          auto shared = std::make_shared<decltype(handler)>(std::move(handler));
          queueTurn(executor, [shared](Turn turn) { (*shared)(std::move(turn)); });
        },
        token);
  }

  // WebSocket side: hands `text` over; false while an earlier command is still with the monitor.
  bool submit(std::string text);

  // WebSocket side: completes with the answer once the monitor has completed the submitted command,
  // or with nothing at `deadline`. Works with any executor; one waiter at a time. The relay must
  // outlive the wait (the bridge's lives as long as the process).
  template <typename Token>
  auto awaitAnswer(Clock::time_point deadline, Token&& token) {
    return boost::asio::async_initiate<Token, void(std::optional<std::string>)>(
        [this, deadline](auto handler) {
          auto executor = boost::asio::get_associated_executor(handler);
          auto shared = std::make_shared<decltype(handler)>(std::move(handler));
          startWait(executor, deadline,
                    [shared](std::optional<std::string> answer) { (*shared)(std::move(answer)); });
        },
        token);
  }

  // Monitor side: the submitted command, if one waits and the last one has been completed.
  std::optional<std::string> take();
  // Monitor side: the taken command is done.
  void complete();

  // True from submit until the command is answered, withdrawn or (when abandoned) completed.
  bool busy() const;

 private:
  enum class Stage { Idle, Pending, Taken, Answered };
  struct Waiter {
    std::function<void(std::optional<std::string>)> resume;
    boost::asio::any_io_executor executor;
    std::shared_ptr<boost::asio::steady_timer> timer;
  };

  struct TurnWaiter {
    boost::asio::any_io_executor executor;
    std::function<void(Turn)> resume;
  };

  void queueTurn(const boost::asio::any_io_executor& executor, std::function<void(Turn)> resume);
  void endTurn();
  void giveTurn(TurnWaiter waiter);

  void startWait(const boost::asio::any_io_executor& executor, Clock::time_point deadline,
                 std::function<void(std::optional<std::string>)> resume);
  void deadlinePassed(const std::shared_ptr<boost::asio::steady_timer>& timer);
  // Gives the waiter its answer (or nothing) on its own executor and stops its timer.
  static void resumeWaiter(Waiter waiter, std::optional<std::string> answer);

  mutable std::mutex mutex_;
  Stage stage_ = Stage::Idle;
  bool abandoned_ = false;
  std::string command_ = "{}";
  // The answer the next completed command receives.
  std::string response_ = "{}";
  std::optional<Waiter> waiter_;

  bool turnTaken_ = false;
  std::deque<TurnWaiter> turnWaiters_;
};

}  // namespace aerohub
