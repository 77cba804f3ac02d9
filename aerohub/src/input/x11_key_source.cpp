/*
 * Reads key and mouse-button states from an X display and survives losing it. States are not
 * cached: query sends mouse codes to buttonDown and the rest to keyDown, which tests the pressed
 * key codes against a table built from the keyboard mapping. Mapping events only mark that table
 * stale, and keyDown rebuilds it before its next use. When the server goes away, Xlib's exit
 * callback sets lost; isKeyDown then destroys the Connection, and later calls try to open a new
 * one at intervals.
 */
#include "input/x11_key_source.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "config/logger.h"
#include "input/virtual_keys.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::input::x11_key_source";

// Protocol errors (a pointer device that vanished) must not reach Xlib's default handler, which
// ends the process; the failed query simply reads as up.
int ignoreProtocolError(Display* /*display*/, XErrorEvent* /*error*/) {
  return 0;
}
// The per-display exit handler below decides what a lost connection means.
int ignoreIoError(Display* /*display*/) {
  return 0;
}

// Xlib's error handlers are process-wide, so they are set once however many connections are
// opened, and they also apply to other Xlib users in the process.
void installErrorHandlersOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    XSetErrorHandler(ignoreProtocolError);
    XSetIOErrorHandler(ignoreIoError);
  });
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

// Holds what belongs to one X connection, so that after a loss the pointer device, event base and
// key table are discarded together and found anew.
struct X11KeySource::Connection {
  std::unique_ptr<Display, DisplayCloser> display;
  // Set by Xlib from inside any call once the server is gone; the Display must then only be closed.
  bool lost = false;
  int pointerDevice = -1;  // the XInput 2 master pointer, or -1 for the core pointer query
  int xkbEventBase = -1;
  // Starts true so that the first keyDown builds the table.
  bool mappingStale = true;
  std::array<KeyCodeSet, kVirtualKeyCount> keyCodesByVirtualKey;

  static std::unique_ptr<Connection> open(const std::string& name) {
    installErrorHandlersOnce();
    Display* raw = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (raw == nullptr) return nullptr;
    // The exit callback below keeps this object's address, which stays the same when the
    // unique_ptr is moved.
    auto connection = std::make_unique<Connection>();
    connection->display.reset(raw);
    // Returning from this handler, instead of Xlib's default exit, leaves a dead but closable Display.
    XSetIOErrorExitHandler(
        raw, [](Display* /*display*/, void* self) { static_cast<Connection*>(self)->lost = true; },
        connection.get());
    connection->findMasterPointer();
    connection->watchMappingChanges();
    return connection;
  }

  void findMasterPointer() {
    Display* d = display.get();
    int opcode = 0;
    int event = 0;
    int error = 0;
    // Any failure in this method leaves pointerDevice at -1, and buttonDown then uses the core
    // query.
    if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error)) return;
    int major = 2;
    int minor = 0;
    if (XIQueryVersion(d, &major, &minor) != Success) return;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllMasterDevices, &count);
    if (devices == nullptr) return;
    for (int i = 0; i < count; ++i) {
      if (devices[i].use == XIMasterPointer) {
        pointerDevice = devices[i].deviceid;
        break;
      }
    }
    XIFreeDeviceInfo(devices);
  }

  // Where the server speaks XKB, a client that has not asked for its map events hears of no
  // keyboard change at all, not even through the core MappingNotify.
  void watchMappingChanges() {
    Display* d = display.get();
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(d, &opcode, &event, &error, &major, &minor)) return;
    constexpr unsigned kMapEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    if (XkbSelectEvents(d, XkbUseCoreKbd, kMapEvents, kMapEvents)) xkbEventBase = event;
  }

  // A layout switch, or a tool remapping a spare key code, moves symbols between key codes.
  void takeMappingChanges() {
    Display* d = display.get();
    while (!lost && XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request == MappingKeyboard) mappingStale = true;
      } else if (xkbEventBase >= 0 && event.type == xkbEventBase) {
        mappingStale = true;
      }
    }
  }

  void rebuildKeyCodes() {
    // Cleared first, so a failed fetch is not repeated on each query; the table then stays empty,
    // and keyboard keys read as up, until the next mapping event.
    mappingStale = false;
    Display* d = display.get();
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    int perCode = 0;
    const int codeCount = maxCode - minCode + 1;
    KeySym* symbols = XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), codeCount, &perCode);
    if (symbols == nullptr) {
      for (auto& codes : keyCodesByVirtualKey) codes.reset();
      return;
    }
    const std::span<const KeySym> table(
        symbols, static_cast<std::size_t>(codeCount) * static_cast<std::size_t>(perCode));
    keyCodesByVirtualKey = keyCodesForVirtualKeys({minCode, perCode, table});
    XFree(symbols);
  }

  bool keyDown(std::uint32_t virtualKey) {
    std::array<char, 32> keys{};
    XQueryKeymap(display.get(), keys.data());
    // Events are taken after the key query because waiting for its reply also reads in events the
    // server sent earlier; a remap before this snapshot is thus noticed before the codes are
    // matched.
    takeMappingChanges();
    if (lost) return false;
    if (mappingStale) rebuildKeyCodes();
    const auto& codes = keyCodesByVirtualKey[virtualKey];
    for (std::size_t code = 0; code < codes.size(); ++code) {
      // The server packs one bit per key code, so code 38 is bit 6 of byte 4.
      if (codes.test(code) && (static_cast<unsigned char>(keys[code / 8]) & (1U << (code % 8))) != 0)
        return true;
    }
    return false;
  }

  bool buttonDown(unsigned button) {
    Display* d = display.get();
    Window root = 0;
    Window child = 0;
    if (pointerDevice >= 0) {
      double rootX = 0;
      double rootY = 0;
      double winX = 0;
      double winY = 0;
      XIButtonState buttons{};
      XIModifierState modifiers{};
      XIGroupState group{};
      const bool ok = XIQueryPointer(d, pointerDevice, DefaultRootWindow(d), &root, &child, &rootX, &rootY,
                                     &winX, &winY, &buttons, &modifiers, &group) != 0;
      bool down = false;
      // The mask length depends on the device, so a button past its end reads as up; button 9 is
      // in byte 1 and needs a length of at least 2.
      if (ok && buttons.mask != nullptr && static_cast<int>(button / 8) < buttons.mask_len) {
        down = XIMaskIsSet(buttons.mask, button) != 0;
      }
      if (buttons.mask != nullptr) XFree(buttons.mask);
      return !lost && down;
    }
    // The core query knows buttons 1 to 5 only.
    if (button > 5) return false;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    // Button1Mask is the lowest of five adjacent bits, so shifting it by 2 gives the bit of button
    // 3.
    return !lost && (mask & (Button1Mask << (button - 1))) != 0;
  }
};

std::unique_ptr<X11KeySource> X11KeySource::open(const std::string& displayName,
                                                 std::chrono::milliseconds reconnectInterval) {
  auto connection = Connection::open(displayName);
  if (!connection) return nullptr;
  // The name Xlib resolved is kept, so a reconnect asks for the same display even if an empty name
  // was given.
  std::string name = DisplayString(connection->display.get());
  return std::unique_ptr<X11KeySource>(
      new X11KeySource(std::move(name), reconnectInterval, std::move(connection)));
}

X11KeySource::X11KeySource(std::string displayName, std::chrono::milliseconds reconnectInterval,
                           std::unique_ptr<Connection> connection)
    : displayName_(std::move(displayName)),
      reconnectInterval_(reconnectInterval),
      connection_(std::move(connection)) {}

X11KeySource::~X11KeySource() = default;

bool X11KeySource::isKeyDown(std::uint32_t virtualKey) {
  if (!connection_) reconnectIfDue();
  // The upper bound also keeps keyDown inside its 256-entry table; codes beyond it read as up.
  if (!connection_ || virtualKey >= kVirtualKeyCount) return false;
  const bool down = query(virtualKey);
  // The connection can die during the query, so lost is checked after it and the result is
  // discarded.
  if (connection_->lost) {
    AH_WARN("X display '{}' lost: keys read as up until it answers again", displayName_);
    connection_.reset();
    lastAttempt_ = std::chrono::steady_clock::now();
    return false;
  }
  return down;
}

bool X11KeySource::query(std::uint32_t virtualKey) {
  if (const unsigned button = pointerButtonForVirtualKey(virtualKey); button != 0) {
    return connection_->buttonDown(button);
  }
  return connection_->keyDown(virtualKey);
}

void X11KeySource::reconnectIfDue() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastAttempt_ < reconnectInterval_) return;
  // Stamped before the attempt and whatever its outcome, so with a 5 second interval an attempt at
  // second 10 bars the next one until second 15.
  lastAttempt_ = now;
  connection_ = Connection::open(displayName_);
  if (connection_) AH_INFO("X display '{}' answers again", displayName_);
}

}  // namespace aerohub
