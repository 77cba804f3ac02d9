#include "manager/command_relay.h"

#include <boost/asio/post.hpp>

#include <utility>

namespace aerohub {

namespace asio = boost::asio;

bool CommandRelay::submit(std::string text) {
  std::lock_guard lock(mutex_);
  if (stage_ != Stage::Idle) return false;
  command_ = std::move(text);
  stage_ = Stage::Pending;
  return true;
}

std::optional<std::string> CommandRelay::take() {
  std::lock_guard lock(mutex_);
  if (stage_ != Stage::Pending) return std::nullopt;
  stage_ = Stage::Taken;
  return command_;
}

void CommandRelay::complete() {
  std::optional<Waiter> waiter;
  std::string answer;
  {
    std::lock_guard lock(mutex_);
    if (stage_ != Stage::Taken) return;
    if (abandoned_) {
      // Its client was already told; the next command starts afresh.
      abandoned_ = false;
      stage_ = Stage::Idle;
      return;
    }
    if (!waiter_) {
      // The WebSocket task has not started waiting yet; it finds the answer when it does.
      stage_ = Stage::Answered;
      return;
    }
    waiter.swap(waiter_);
    answer = std::exchange(response_, kNoData);
    stage_ = Stage::Idle;
  }
  resumeWaiter(std::move(*waiter), std::move(answer));
}

bool CommandRelay::busy() const {
  std::lock_guard lock(mutex_);
  return stage_ != Stage::Idle;
}

void CommandRelay::queueTurn(const asio::any_io_executor& executor, std::function<void(Turn)> resume) {
  {
    std::lock_guard lock(mutex_);
    if (turnTaken_) {
      turnWaiters_.push_back(TurnWaiter{executor, std::move(resume)});
      return;
    }
    turnTaken_ = true;
  }
  giveTurn(TurnWaiter{executor, std::move(resume)});
}

void CommandRelay::endTurn() {
  TurnWaiter next;
  {
    std::lock_guard lock(mutex_);
    if (turnWaiters_.empty()) {
      turnTaken_ = false;
      return;
    }
    // The turn passes straight to the first waiter; it never looks free in between.
    next = std::move(turnWaiters_.front());
    turnWaiters_.pop_front();
  }
  giveTurn(std::move(next));
}

void CommandRelay::giveTurn(TurnWaiter waiter) {
  asio::post(waiter.executor, [this, resume = std::move(waiter.resume)] { resume(Turn(this)); });
}

void CommandRelay::startWait(const asio::any_io_executor& executor, Clock::time_point deadline,
                             std::function<void(std::optional<std::string>)> resume) {
  std::lock_guard lock(mutex_);
  std::optional<std::string> answer;
  if (stage_ == Stage::Answered) {
    answer = std::exchange(response_, kNoData);
    stage_ = Stage::Idle;
  } else if (stage_ != Stage::Idle && Clock::now() < deadline) {
    auto timer = std::make_shared<asio::steady_timer>(executor, deadline);
    waiter_ = Waiter{std::move(resume), executor, timer};
    // Started under the lock, so a completion that cancels it always comes after.
    timer->async_wait([this, timer](boost::system::error_code ec) {
      if (!ec) deadlinePassed(timer);
    });
    return;
  } else if (stage_ == Stage::Pending) {
    stage_ = Stage::Idle;
  } else if (stage_ == Stage::Taken) {
    abandoned_ = true;
  }
  asio::post(executor, [resume = std::move(resume), answer = std::move(answer)]() mutable {
    resume(std::move(answer));
  });
}

void CommandRelay::deadlinePassed(const std::shared_ptr<asio::steady_timer>& timer) {
  std::optional<Waiter> waiter;
  {
    std::lock_guard lock(mutex_);
    if (!waiter_ || waiter_->timer != timer) return;  // answered meanwhile
    waiter.swap(waiter_);
    if (stage_ == Stage::Pending) {
      stage_ = Stage::Idle;  // withdrawn before the monitor saw it
    } else {
      abandoned_ = true;  // the monitor is reading it; it frees the relay when done
    }
  }
  resumeWaiter(std::move(*waiter), std::nullopt);
}

void CommandRelay::resumeWaiter(Waiter waiter, std::optional<std::string> answer) {
  asio::post(waiter.executor, [timer = waiter.timer] { timer->cancel(); });
  asio::post(waiter.executor, [resume = std::move(waiter.resume), answer = std::move(answer)]() mutable {
    resume(std::move(answer));
  });
}

}  // namespace aerohub
