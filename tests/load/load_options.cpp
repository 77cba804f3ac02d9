#include "load_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace aerohub::load {
namespace {

template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

const char* usageText() {
  return R"(Usage: aerohub_load [options]
Loads the bridge with WebSocket clients polling "GetData" while the simulator stand-in streams and
AI-aircraft data is pushed to every client, then reports throughput, latency, the bridge's memory and
whether every reply and push arrived. Exits 0 only when nothing was missing and no client was dropped.

Options:
  --clients N          WebSocket clients (default 300)
  --duration SECONDS   length of the polling run (default 60; fractions allowed)
  --rate R             "GetData" per client and second (default 0: closed loop)
  --threads N          client threads (default 2)
  --ai-objects N       AI aircraft injected into the simulator (default 3; 0 asks for object 0, the
                       user's aircraft)
  --ai-interval MS     time between "RequestAIInfoData:" requests (default 250)
  --aerohub PATH       the bridge program (default: next to this program)
  --simhost PATH       the simulator stand-in (default: next to this program)
  --ws-port P          use a bridge already serving on 127.0.0.1:P instead of starting one
  --bridge-pid PID     that bridge's process, for its memory figures
  --sim ADDRESS        that bridge's simulator (127.0.0.1:PORT), for injecting AI aircraft
  --help               this text
)";
}

std::variant<LoadOptions, HelpRequested, std::string> parseOptions(const std::vector<std::string>& args,
                                                                   const std::string& programDir) {
  LoadOptions o;
  o.aerohubPath = programDir + "/aerohub";
  o.simhostPath = programDir + "/simhost";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help") return HelpRequested{};
    if (i + 1 >= args.size()) return "missing value for " + name;
    const std::string& value = args[++i];
    const auto bad = [&] { return "invalid value for " + name + ": " + value; };
    if (name == "--clients") {
      auto n = number<int>(value);
      if (!n || *n < 1 || *n > 100000) return bad();
      o.clients = *n;
    } else if (name == "--duration") {
      auto s = number<double>(value);
      if (!s || !std::isfinite(*s) || *s <= 0 || *s > 86400) return bad();
      o.duration = std::chrono::milliseconds(static_cast<long long>(*s * 1000));
    } else if (name == "--rate") {
      auto r = number<double>(value);
      if (!r || !std::isfinite(*r) || *r < 0 || *r > 100000) return bad();
      o.rate = *r;
    } else if (name == "--threads") {
      auto n = number<int>(value);
      if (!n || *n < 1 || *n > 64) return bad();
      o.threads = *n;
    } else if (name == "--ai-objects") {
      auto n = number<int>(value);
      if (!n || *n < 0 || *n > 100) return bad();
      o.aiObjects = *n;
    } else if (name == "--ai-interval") {
      auto n = number<int>(value);
      if (!n || *n < 10 || *n > 60000) return bad();
      o.aiInterval = std::chrono::milliseconds(*n);
    } else if (name == "--aerohub") {
      o.aerohubPath = value;
    } else if (name == "--simhost") {
      o.simhostPath = value;
    } else if (name == "--ws-port") {
      auto p = number<std::uint16_t>(value);
      if (!p || *p == 0) return bad();
      o.wsPort = *p;
    } else if (name == "--bridge-pid") {
      auto p = number<int>(value);
      if (!p || *p <= 0) return bad();
      o.bridgePid = *p;
    } else if (name == "--sim") {
      o.simAddress = value;
    } else {
      return "unknown option " + name;
    }
  }
  if (!o.wsPort && (o.bridgePid || o.simAddress)) return "--bridge-pid and --sim go with --ws-port";
  return o;
}

}  // namespace aerohub::load
