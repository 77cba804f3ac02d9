#include "manager/util_monitor.h"

#include <array>
#include <string_view>
#include <thread>

#include "config/logger.h"
#include "ws/command_words.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::manager::util_monitor";
constexpr auto kIdleSleep = std::chrono::milliseconds(500);

// Texts of other commands that reach the monitor only by mistake; they are completed unread.
constexpr std::array<std::string_view, 7> kIgnoredPrefixes = {command_words::kPing,
                                                              command_words::kGetData,
                                                              command_words::kKeyBindReload,
                                                              command_words::kQuit,
                                                              command_words::kSetFrequency,
                                                              command_words::kLoadFacilitiesData,
                                                              command_words::kGetFacilitiesData};

bool ignored(std::string_view text) {
  for (auto prefix : kIgnoredPrefixes) {
    if (text.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

}  // namespace

bool commandMonitorStep(CommandRelay& relay) {
  const auto text = relay.take();
  if (!text) return false;
  // Nothing acts on a command yet, "set_frequency" included; every text is completed so that the
  // next one can be taken.
  if (!ignored(*text)) AH_DEBUG("DbMonitor, command is: {}", *text);
  relay.complete();
  return true;
}

void RunCommandMonitor(CommandRelay& relay) {
  for (;;) {
    if (!commandMonitorStep(relay)) std::this_thread::sleep_for(kIdleSleep);
  }
}

}  // namespace aerohub
