#include "manager/util_monitor.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>
#include <thread>

#include "config/logger.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::manager::util_monitor";
constexpr auto kIdleSleep = std::chrono::milliseconds(500);

// Texts of other commands that reach the monitor only by mistake; they are completed unread.
constexpr std::array<std::string_view, 7> kIgnoredPrefixes = {
    "ping", "GetData", "KeyBindReload", "Quit", "SetFrequency", "LoadFacilitiesData", "GetFacilitiesData"};

bool ignored(std::string_view text) {
  for (auto prefix : kIgnoredPrefixes) {
    if (text.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

void storeFrequency(const nlohmann::json& doc, BridgeState& state) {
  const auto it = doc.find("frequency");
  if (it == doc.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() > 0xFFFFFFFFU) return;
  state.requestedFrequency.store(static_cast<std::uint32_t>(it->get<std::uint64_t>()));
  state.frequencyRequested.exchange(true);
}

}  // namespace

bool commandMonitorStep(BridgeState& state) {
  if (state.responseReady.load() || !state.commandPending.load()) return false;
  std::lock_guard slot(state.commandSlot.mutex);
  const std::string text = state.commandSlot.value;
  if (!ignored(text)) {
    AH_DEBUG("DbMonitor, command is: {}", text);
    // Whatever the text holds, the command is completed below so that the next one can be taken.
    const auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_object()) {
      const auto command = doc.find("command");
      if (command != doc.end() && command->is_string() && *command == "set_frequency")
        storeFrequency(doc, state);
    }
  }
  // Ready before no-longer-pending: the relay reads them in the opposite order.
  state.responseReady.exchange(true);
  state.commandPending.exchange(false);
  return true;
}

void RunCommandMonitor(BridgeState& state) {
  for (;;) {
    if (!commandMonitorStep(state)) std::this_thread::sleep_for(kIdleSleep);
  }
}

}  // namespace aerohub
