/*
 * Runs text commands against the simulation and answers each with a reply that starts with "ok" or
 * "error". runControl splits the line into words, picks a branch or handler by the first word, and
 * hands on the ControlContext, which carries the simulation, the call log and the callbacks for
 * quitting and dropping clients. Handlers check the word count and parse their arguments before
 * they change anything, so a rejected command leaves the simulation as it was. Nothing here locks
 * the simulation, so runControl has to be called where no other thread is using it.
 */
#include "control.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "simconnect_api.h"
#include "units.h"
#include "variables.h"

namespace simhost {
namespace {

// Reads decimal or 0x-prefixed text: "31" and "0x1F" both give 31, and "010" is ten, not octal.
// Signs, blanks, trailing characters and values above 32 bits give nullopt, because from_chars
// either reports an error or stops before the end.
std::optional<std::uint32_t> parseUnsigned(const std::string& text) {
  std::uint32_t value = 0;
  int base = 10;
  std::string_view digits = text;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    base = 16;
    digits.remove_prefix(2);
  }
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return value;
}

// Accepts the words true and false for on/off variables, then whatever strtod reads. That includes
// "inf" and "nan", so a caller that needs a finite value must test for it.
std::optional<double> parseNumber(const std::string& text) {
  if (text == "true") return 1.0;
  if (text == "false") return 0.0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // A partly read text such as "12ft" fails on the end pointer. Empty text needs its own test,
  // since strtod then stops at the start, which is also the end.
  if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// Gives the shortest text that reads back as the same double, so 0.1 prints as "0.1". The longest
// such text has 24 characters and fits the buffer; to_chars writes no terminator, hence the string
// built from a range.
std::string formatNumber(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : "nan";
}

// Chooses one of four ways to write: text straight into the object's strings, ZULU TIME through
// the world's clock, read-only numbers through World::set, and settable or local numbers through
// writeNumber. The order matters, because the clock has to be caught before the read-only branch
// can refuse it as computed.
std::string setVariable(ControlContext& context, const std::vector<std::string>& words) {
  if (words.size() < 4 || words.size() > 5) return "error usage: set <object> \"<VARIABLE>\" <value> [unit]";
  auto objectId = parseUnsigned(words[1]);
  auto variable = parseVariable(words[2]);
  World& world = context.simulation.world();
  SimObject* object = objectId ? world.find(*objectId) : nullptr;
  if (object == nullptr) return "error unknown object " + words[1];
  if (!variable) return "error unknown variable " + words[2];
  if (variable->isText()) {
    // A special text is derived from the object itself, so storing a string for it is refused.
    if (variable->info->special != Special::kNone) return "error " + words[2] + " is fixed by the object";
    object->strings[variable->key()] = words[3];
    return "ok";
  }
  auto value = parseNumber(words[3]);
  if (!value) return "error not a number: " + words[3];
  // Stays null when no unit was typed, which leaves the choice of unit to the functions it is
  // passed to.
  const Unit* unit = nullptr;
  if (words.size() == 5) {
    unit = findUnit(words[4]);
    if (unit == nullptr) return "error unknown unit " + words[4];
  }
  // The clock is the operator's to move; the date stays.
  if (!variable->isLocal() && variable->info->special == Special::kZuluTime) {
    const Unit* from = unitFor(*variable->info, unit);
    if (from == nullptr) return "error unit does not fit " + words[2];
    // Converts to the storage unit first, so the limits below hold for whatever unit was typed. In
    // seconds, 45296 is 12 * 3600 + 34 * 60 + 56, or 12:34:56.
    const double seconds = convert(*value, *from, *findUnit(variable->info->storageUnit));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. 86400
    // itself is out, being midnight of the next day.
    if (!(seconds >= 0 && seconds < 86400)) return "error ZULU TIME is 0 to 86400 seconds";
    world.setZuluTime(seconds);
    return "ok";
  }
  // The operator may set what clients may not (design figures, identity); computed values stay computed.
  if (!variable->isLocal() && !variable->info->settable) {
    if (variable->info->special != Special::kNone) return "error " + words[2] + " is computed";
    const Unit* from = unitFor(*variable->info, unit);
    if (from == nullptr) return "error unit does not fit " + words[2];
    // World::set takes no unit, so the value must already be in the variable's storage unit. The
    // dereference relies on findUnit knowing each storage unit in the variable table.
    world.set(*object, words[2], convert(*value, *from, *findUnit(variable->info->storageUnit)));
    return "ok";
  }
  // Passes the typed value and unit on unconverted; writeNumber reports a unit that does not fit
  // through its Access result.
  if (world.writeNumber(*object, *variable, unit, *value) != Access::kOk)
    return "error unit does not fit " + words[2];
  return "ok";
}

// Once parsed, the numbers are latitude, longitude, altitude, heading and knots at indexes 0 to 4.
// The first three are required by the word count; the last two default to 0.
std::string createAiObject(ControlContext& context, const std::vector<std::string>& words) {
  static const std::string usage =
      "error usage: create \"<TITLE>\" <latitude> <longitude> <altitude ft> [heading] [knots]";
  if (words.size() < 5 || words.size() > 7) return usage;
  std::vector<double> numbers;
  for (std::size_t i = 2; i < words.size(); ++i) {
    const auto number = parseNumber(words[i]);
    // The finite test must come before the range checks below, because NaN compares false with
    // everything and would pass them.
    if (!number || !std::isfinite(*number)) return usage;
    numbers.push_back(*number);
  }
  if (std::fabs(numbers[0]) > 90 || std::fabs(numbers[1]) > 180 || (numbers.size() > 4 && numbers[4] < 0))
    return usage;
  World& world = context.simulation.world();
  // Checks both lists before creating anything, since createObject further down is given only the
  // title.
  if (world.catalogue().findAircraft(words[1]) == nullptr &&
      world.catalogue().findObject(words[1]) == nullptr)
    return "error not installed: " + words[1];
  InitPosition position;
  position.latitude = numbers[0];
  position.longitude = numbers[1];
  position.altitudeFeet = numbers[2];
  position.heading = numbers.size() > 3 ? numbers[3] : 0;
  position.airspeed = numbers.size() > 4 ? numbers[4] : 0;
  // An altitude at or below the terrain starts the object on the ground; with ground at 400 ft,
  // 400 is on the ground and 401 is in the air.
  position.onGround =
      position.altitudeFeet <= world.groundElevationFeet(position.latitude, position.longitude);
  // Nobody's object: no client's disconnection removes it.
  const AircraftModel* model = world.catalogue().findAircraft(words[1]);
  // An aircraft title wins over an object with the same title. The first livery is the default, so
  // front() needs a model with at least one livery.
  const SimObject& created = model != nullptr ? world.createAircraft(*model, model->liveries.front(), "",
                                                                     position, 0, ObjectKind::kAircraft)
                                              : world.createObject(words[1], position, 0);
  return "ok " + std::to_string(created.id);
}

// Checks in the same order as setVariable, so a bad object is reported before a bad variable or
// unit. It works on a const World, so reading cannot change the simulation.
std::string getVariable(ControlContext& context, const std::vector<std::string>& words) {
  if (words.size() < 3 || words.size() > 4) return "error usage: get <object> \"<VARIABLE>\" [unit]";
  auto objectId = parseUnsigned(words[1]);
  auto variable = parseVariable(words[2]);
  const World& world = context.simulation.world();
  const SimObject* object = objectId ? world.find(*objectId) : nullptr;
  if (object == nullptr) return "error unknown object " + words[1];
  if (!variable) return "error unknown variable " + words[2];
  if (variable->isText()) return "ok " + world.readString(*object, *variable);
  // Null asks readNumber for the variable's own unit.
  const Unit* unit = nullptr;
  if (words.size() == 4) {
    unit = findUnit(words[3]);
    if (unit == nullptr) return "error unknown unit " + words[3];
  }
  double value = 0;
  if (world.readNumber(*object, *variable, unit, value) != Access::kOk)
    return "error unit does not fit " + words[2];
  return "ok " + formatNumber(value);
}

// Works on a copy of the log, so calls arriving meanwhile change neither the count nor the lines
// listed.
std::string listCalls(ControlContext& context, const std::vector<std::string>& words) {
  auto calls = context.log.all();
  std::size_t count = calls.size();
  if (words.size() > 1) {
    auto wanted = parseUnsigned(words[1]);
    if (!wanted) return "error usage: calls [count]";
    // Capped at the log's size, which keeps the subtraction in the loop below from wrapping round.
    count = std::min<std::size_t>(count, *wanted);
  }
  std::ostringstream out;
  out << "ok " << count << " of " << calls.size() << " calls";
  // Lists the latest calls, oldest first: with 50 logged and "calls 10", i runs from 40 to 49.
  for (std::size_t i = calls.size() - count; i < calls.size(); ++i) out << "\n" << calls[i].toString();
  return out.str();
}

// The count in the first line tells the reader how many lines follow, so each object must stay on
// one line. The frozen flags appear only when set, so lines differ in their number of words.
std::string listObjects(ControlContext& context) {
  const World& world = context.simulation.world();
  std::ostringstream out;
  const auto objects = world.objects();
  out << "ok " << objects.size() << " objects";
  for (const SimObject* object : objects) {
    out << "\n"
        << object->id << " " << kindName(object->kind) << " \"" << object->title << "\" livery \""
        << object->livery << "\" lat " << formatNumber(world.value(*object, "PLANE LATITUDE")) << " lon "
        << formatNumber(world.value(*object, "PLANE LONGITUDE")) << " alt "
        << formatNumber(world.value(*object, "PLANE ALTITUDE")) << " owner " << object->owner
        << (object->aiControlled ? " ai" : " released") << (object->frozenLatLon ? " frozen-position" : "")
        << (object->frozenAltitude ? " frozen-altitude" : "")
        << (object->frozenAttitude ? " frozen-attitude" : "");
  }
  return out.str();
}

}  // namespace

// Quotes group characters but do not end a word, so L:"A B" is the single word L:A B. A quote left
// open runs to the end of the line and its word is still returned.
std::vector<std::string> splitCommand(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes, \" and \\ stand for the character; any other backslash is kept as it is.
    if (quoted && c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
      // Skips the backslash and takes the character after it. inWord needs no setting here, as the
      // opening quote already set it.
      word += line[++i];
    } else if (c == '"') {
      quoted = !quoted;
      // Makes "" count as a word, so an empty string can be given as a value.
      inWord = true;
    } else if ((c == ' ' || c == '\t' || c == '\r' || c == '\n') && !quoted) {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // built in it.
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // The last word usually has no blank after it to end it.
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::string runControl(ControlContext& context, std::string_view line) {
  const auto words = splitCommand(line);
  // Also guards words[0] below; a blank line gives no words at all.
  if (words.empty()) return "error empty command";
  const std::string& command = words[0];
  Simulation& simulation = context.simulation;
  if (command == "help") {
    // The help text has no newline after its last line, so its line count is the number of
    // newlines plus one.
    const std::string help = controlHelp();
    return "ok " + std::to_string(std::count(help.begin(), help.end(), '\n') + 1) + " lines\n" + help;
  }
  if (command == "quit") {
    context.quit();
    return "ok quitting";
  }
  if (command == "drop-clients") {
    // The callback is optional; without one the command is refused with the usage text.
    if (words.size() != 1 || !context.dropClients) return "error usage: drop-clients";
    return "ok dropped " + std::to_string(context.dropClients());
  }
  if (command == "exception") {
    if (words.size() < 3 || words.size() > 5)
      return "error usage: exception <client|all> <code> [send id] [index]";
    // Client 0 addresses every client, so "all" and a typed 0 mean the same.
    const std::optional<std::uint32_t> client =
        words[1] == "all" ? std::optional<std::uint32_t>(0) : parseUnsigned(words[1]);
    const auto code = parseUnsigned(words[2]);
    // A word left out gives its default, while a malformed one gives nullopt, so the single test
    // below catches bad input without mistaking it for a missing word.
    const auto sendId = words.size() > 3 ? parseUnsigned(words[3]) : std::optional<std::uint32_t>(0);
    const auto index =
        words.size() > 4 ? parseUnsigned(words[4]) : std::optional<std::uint32_t>(SIMCONNECT_UNKNOWN_INDEX);
    if (!client || !code || !sendId || !index)
      return "error usage: exception <client|all> <code> [send id] [index]";
    if (!simulation.raiseException(*client, *code, *sendId, *index))
      return "error unknown client " + words[1];
    return "ok";
  }
  if (command == "event") {
    if (words.size() < 2 || words.size() > 4) return "error usage: event <NAME> [data] [object]";
    // The data word is unsigned, so "-1" is refused; the same bits can be given as 0xFFFFFFFF.
    const auto data = words.size() > 2 ? parseUnsigned(words[2]) : std::optional<std::uint32_t>(0);
    const auto object = words.size() > 3 ? parseUnsigned(words[3]) : std::optional<std::uint32_t>(0);
    if (!data || !object) return "error usage: event <NAME> [data] [object]";
    return simulation.fireEvent(words[1], *data, *object) ? "ok" : "error unknown event or object";
  }
  if (command == "create") return createAiObject(context, words);
  if (command == "set") return setVariable(context, words);
  if (command == "get") return getVariable(context, words);
  if (command == "calls") return listCalls(context, words);
  if (command == "clients") {
    std::ostringstream out;
    const auto clients = simulation.clients();
    out << "ok " << clients.size() << " clients";
    for (const auto& client : clients) out << "\n" << client.id << " " << client.name;
    return out.str();
  }
  if (command == "objects") return listObjects(context);
  // Each pair of opposite commands shares a branch, with the comparison giving the flag: true for
  // pause, false for resume.
  if (command == "pause" || command == "resume") {
    simulation.world().setScenarioPaused(command == "pause");
    return "ok";
  }
  if (command == "hold-ids" || command == "release-ids") {
    simulation.holdAssignedIds(command == "hold-ids");
    return "ok";
  }
  if (command == "step") {
    // Without the manual clock frames advance by themselves, and stepping would add extra ones.
    if (!context.manualClock) return "error step needs --manual-clock";
    const auto frames = words.size() > 1 ? parseUnsigned(words[1]) : std::optional<std::uint32_t>(1);
    // Bounds how long one command can hold its thread: at 30 frames a second, 1,000,000 frames are
    // over nine simulated hours.
    if (!frames || *frames > 1'000'000) return "error usage: step [frames]";
    // The frames run one after another inside this call, so the reply is sent only when all have
    // finished and names the frame reached.
    for (std::uint32_t i = 0; i < *frames; ++i) simulation.frame();
    return "ok frame " + std::to_string(simulation.world().frame());
  }
  return "error unknown command " + command + " (try help)";
}

// This list is written by hand, so a command added to or changed in runControl must be changed
// here as well. The text may not contain a closing parenthesis directly followed by a double
// quote, which would end the raw string.
std::string controlHelp() {
  return R"(Control commands (standard input, the control port, or SimHost::command):
  quit                                   send the quit message to every client and stop
  drop-clients                           reset every client connection without a quit message, as a
                                         simulator that crashed does, and go on serving new clients;
                                         replies "ok dropped <count>"
  exception <client|all> <code> [send id] [index]
                                         send an exception message (codes as SIMCONNECT_EXCEPTION_*)
  event <NAME> [data] [object]           fire a simulator event with a data word at an object (0 = the
                                         user's aircraft); it acts on the object and reaches every client
                                         that added it to a notification group, e.g.
                                         event EXTERNAL_SYSTEM_TOGGLE 3, event EXTERNAL_SYSTEM_SET 1
  set <object> "<VARIABLE>" <value> [unit]
                                         set a variable ("L:NAME" for local ones; strings as the value;
                                         "ZULU TIME" moves the clock within the day, e.g.
                                         set 0 "ZULU TIME" 45296 gives 12:34:56Z)
  create "<TITLE>" <latitude> <longitude> <altitude ft> [heading] [knots]
                                         create an AI object of an installed title, belonging to no
                                         client; it moves on along its heading; replies "ok <id>"
  get <object> "<VARIABLE>" [unit]       read a variable
  calls [count]                          list the latest calls received (all when no count)
  clients                                list the connected clients
  objects                                list the simulation objects
  pause | resume                         stop or restart the scenario's motion
  hold-ids | release-ids                 hold the replies that assign object ids to created objects,
                                         or send the held ones to the clients still connected
  step [frames]                          run frames (only with --manual-clock)
  help                                   this list
Replies start with "ok" or "error". objects, calls, clients and help reply "ok N ..." and then N
more lines (N + 1 lines in all); every other command replies one line. Words with blanks go in
double quotes, where \" and \\ stand for a double quote and a backslash.)";
}

}  // namespace simhost
