// A small WebSocket client for the bridge: sends each text given on the command line and prints
// what comes back.
//   aerohub-client PORT TEXT...        one reply awaited per text (none for texts that have none)
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Texts the bridge takes without answering.
bool expectsReply(std::string_view text) {
  for (std::string_view silent :
       {"Quit", "KeyBindReload", "LoadFacilitiesData:", "LoadTrafficFacilitiesData:", "RequestAIInfoData:"}) {
    if (text.substr(0, silent.size()) == silent) return false;
  }
  return text.find("SetFrequency:") == std::string_view::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PORT TEXT...\n", argv[0]);
    return 2;
  }
  const auto port = static_cast<unsigned short>(std::strtoul(argv[1], nullptr, 10));
  asio::io_context io;
  websocket::stream<beast::tcp_stream> ws(io);
  boost::system::error_code ec;
  beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(5));
  beast::get_lowest_layer(ws).socket().connect({asio::ip::make_address("127.0.0.1"), port}, ec);
  if (!ec) beast::get_lowest_layer(ws).socket().set_option(asio::ip::tcp::no_delay(true), ec);
  if (!ec) ws.handshake("127.0.0.1:" + std::to_string(port), "/sim_data", ec);
  if (ec) {
    std::fprintf(stderr, "cannot connect to 127.0.0.1:%u/sim_data: %s\n", port, ec.message().c_str());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string text = argv[i];
    ws.text(true);
    ws.write(asio::buffer(text), ec);
    if (ec) {
      std::fprintf(stderr, "send failed: %s\n", ec.message().c_str());
      return 1;
    }
    if (!expectsReply(text)) {
      std::printf("> %s\n  (no reply expected)\n", text.c_str());
      continue;
    }
    beast::flat_buffer buf;
    // Sync reads on a tcp_stream ignore its timer, so wait with a bounded run of the context.
    bool done = false;
    ws.async_read(buf, [&](boost::system::error_code e, std::size_t) {
      ec = e;
      done = true;
    });
    io.restart();
    io.run_for(std::chrono::seconds(10));
    if (!done || ec) {
      std::fprintf(stderr, "no reply to %s\n", text.c_str());
      return 1;
    }
    std::printf("> %s\n< %s\n", text.c_str(), beast::buffers_to_string(buf.data()).c_str());
  }
  ws.close(websocket::close_code::normal, ec);
  return 0;
}
