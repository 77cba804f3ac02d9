/*
 * Draws small airports as SVG, reads the picture back as XML and checks it by geometry, counts and
 * text. In most tests the JSON goes through draw and parse, after which byClass picks the elements
 * and centre or runwayEnds turn their attributes into pixel positions that can be compared. The
 * remaining tests cover escaping, the exact message for each refused file, and items that are left
 * out without failing the whole picture.
 */
#include "airport_view.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "airport_fixture.h"

namespace demo {
namespace {

using namespace demo::testing;
using nlohmann::json;

// A place in the picture, where y grows downwards, so north has the smaller y.
struct Pixel {
  double x;
  double y;
};

double distance(Pixel a, Pixel b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Parses the picture; a malformed document fails the test that asked.
pugi::xml_document parse(const std::string& svg) {
  // The document owns its nodes, and what byClass returns are only handles into it. A test must
  // keep the document in a variable for as long as it uses them.
  pugi::xml_document doc;
  const pugi::xml_parse_result result = doc.load_string(svg.c_str());
  EXPECT_TRUE(result) << result.description() << " at offset " << result.offset;
  return doc;
}

// A refused drawing is recorded as a failure and continues as an empty string, which then also
// fails in parse. ASSERT macros cannot be used here, since they need a function that returns void.
std::string draw(const json& file) {
  const auto svg = drawAirportText(file.dump());
  EXPECT_TRUE(svg.value.has_value()) << svg.error;
  return svg.value.value_or("");
}

// Elements of a class inside one group of the picture ("runways", "taxiways", "gates", "legend").
std::vector<pugi::xml_node> byClass(const pugi::xml_document& doc, const std::string& group,
                                    const std::string& element, const std::string& cls) {
  std::vector<pugi::xml_node> found;
  // The path takes only direct children of the group, so an element nested deeper is not counted.
  for (const pugi::xpath_node& n : doc.select_nodes(("//g[@id='" + group + "']/" + element).c_str())) {
    // The spaces at both ends make the search match whole class names: "runway" is found in
    // "runway unpaved" but not in "runway-id".
    const std::string classes = std::string(" ") + n.node().attribute("class").value() + " ";
    if (classes.find(" " + cls + " ") != std::string::npos) found.push_back(n.node());
  }
  return found;
}

Pixel centre(const pugi::xml_node& circle) {
  return {circle.attribute("cx").as_double(), circle.attribute("cy").as_double()};
}

// The mid-points of a runway rectangle's two short sides, after its rotation about (cx, cy).
std::pair<Pixel, Pixel> runwayEnds(const pugi::xml_node& rect, double* angleOut = nullptr) {
  double angle = 0;
  double cx = 0;
  double cy = 0;
  const std::string transform = rect.attribute("transform").value();
  // All three numbers must be present. With fewer, the missing ones stay 0 and the positions
  // computed below mean nothing.
  EXPECT_EQ(std::sscanf(transform.c_str(), "rotate(%lf %lf %lf)", &angle, &cx, &cy), 3) << transform;
  if (angleOut != nullptr) *angleOut = angle;
  const double x = rect.attribute("x").as_double();
  const double y = rect.attribute("y").as_double();
  const double w = rect.attribute("width").as_double();
  const double h = rect.attribute("height").as_double();
  const double a = angle * std::numbers::pi / 180.0;
  // Applies SVG's own rotation, which turns clockwise on the screen because y points down. An
  // angle of 90 about (0, 0) takes (1, 0) to (0, 1), straight below.
  const auto rotate = [&](double px, double py) {
    return Pixel{cx + (px - cx) * std::cos(a) - (py - cy) * std::sin(a),
                 cy + (px - cx) * std::sin(a) + (py - cy) * std::cos(a)};
  };
  // The first point comes from the left side of the unrotated rectangle and the second from its
  // right side. The geometry test relies on that order.
  return {rotate(x, y + h / 2), rotate(x + w, y + h / 2)};
}

// One runway to draw: its bearing in degrees clockwise from north, and a shift that takes it away
// from the reference point, where an error in converting latitude would not show.
struct RunwayCase {
  double bearing;
  double northOffsetMetres;  // of the runway's centre from the reference point
};

class RunwayGeometry : public ::testing::TestWithParam<RunwayCase> {};

// Taxi nodes placed on the two thresholds by local metres must sit on the rectangle's short sides,
// whatever the rotation and wherever the runway lies: that checks the rotation, the scale, north-up
// and the latitude conversion together.
TEST_P(RunwayGeometry, RectangleEndsMeetNodesAtTheThresholds) {
  const RunwayCase c = GetParam();
  const int lengthFeet = 6562;  // 2000.1 m
  // About 1000.05 m. It uses the exact foot length and not a rounded 1000, as the ends are
  // compared to within 0.05 pixel.
  const double halfLength = lengthFeet / 3.28084 / 2;
  // Bearings run clockwise from north, so the sine gives the eastward part and the cosine the
  // northward part.
  const double b = c.bearing * std::numbers::pi / 180.0;
  // The runway is placed by latitude while the nodes below are placed in metres. The two meet only
  // if the drawing converts degrees to metres with the same Earth radius.
  const double centreLatitude = kRefLatitude + c.northOffsetMetres / kMetresPerDegree;
  json file = emptyAirport();
  file["runways"] = {
      runwayEnd("A", "B", centreLatitude, kRefLongitude, c.bearing, lengthFeet, 148),
      runwayEnd("B", "A", centreLatitude, kRefLongitude, std::fmod(c.bearing + 180, 360), lengthFeet, 148)};
  // "start" lies half a length behind the centre, against the bearing, and "far" the same distance
  // ahead. At bearing 90 they are at x = -1000.05 and x = 1000.05. The other two nodes lie due
  // north and due east of the centre to show the picture's orientation.
  file["rawTaxiPoints"] = {
      node("start", -std::sin(b) * halfLength, c.northOffsetMetres - std::cos(b) * halfLength),
      node("far", std::sin(b) * halfLength, c.northOffsetMetres + std::cos(b) * halfLength),
      node("north", 0, c.northOffsetMetres + 3000), node("east", 3000, c.northOffsetMetres)};
  const auto doc = parse(draw(file));

  const auto rects = byClass(doc, "runways", "rect", "runway");
  ASSERT_EQ(rects.size(), 1U);
  const auto nodes = byClass(doc, "taxiways", "circle", "taxi-node");
  // The checks below pick nodes by index, so the circles have to appear in the order of
  // rawTaxiPoints.
  ASSERT_EQ(nodes.size(), 4U);
  double angle = 0;
  const auto [first, second] = runwayEnds(rects[0], &angle);
  // An unrotated rectangle lies west to east, which is bearing 90, hence the 90 added here.
  // Bearing 0 may be drawn with -90 or 270, and both come out as 0 because of the added 360 and
  // the remainder.
  EXPECT_NEAR(std::fmod(angle + 90 + 360, 360), std::fmod(c.bearing, 360), 1e-6);
  // The rectangle's unrotated start side is the west one, which the rotation takes to the threshold.
  EXPECT_LT(distance(first, centre(nodes[0])), 0.05);
  // The runway's direction matters as well as its line: a rectangle turned by a further 180
  // degrees would cover the same ground but swap the two ends.
  EXPECT_LT(distance(second, centre(nodes[1])), 0.05);
  // North is up, east is right.
  EXPECT_NEAR(centre(nodes[2]).x, (first.x + second.x) / 2, 0.05);
  EXPECT_LT(centre(nodes[2]).y, (first.y + second.y) / 2);
  EXPECT_GT(centre(nodes[3]).x, (first.x + second.x) / 2);

  // Each identifier sits beyond its own threshold.
  std::map<std::string, Pixel> labels;
  for (const auto& t : byClass(doc, "runways", "text", "runway-id")) {
    labels[t.text().get()] = {t.attribute("x").as_double(), t.attribute("y").as_double()};
  }
  // The map keeps one entry for each text, so two entries mean that both identifiers were written.
  ASSERT_EQ(labels.size(), 2U);
  EXPECT_LT(distance(labels["A"], first), distance(labels["A"], second));
  EXPECT_LT(distance(labels["B"], second), distance(labels["B"], first));
}

// Covers both axes in each direction, two oblique bearings at the reference point, and an oblique
// and a straight one with the runway moved north or south.
INSTANTIATE_TEST_SUITE_P(Bearings, RunwayGeometry,
                         ::testing::Values(RunwayCase{90, 0}, RunwayCase{180, 0}, RunwayCase{45, 0},
                                           RunwayCase{333.5, 0}, RunwayCase{0, 0}, RunwayCase{270, -1500},
                                           RunwayCase{120, 2500}));

TEST(AirportView, DrawsEveryGateNodeAndDistinctLinkOnce) {
  json file = emptyAirport();
  // The first two entries join into one runway. The third has no partner and is still drawn, as
  // the only unpaved one.
  file["runways"] = {runwayEnd("09", "27", kRefLatitude, kRefLongitude, 90, 7874, 148),
                     runwayEnd("27", "09", kRefLatitude, kRefLongitude, 270, 7874, 148),
                     runwayEnd("18", "36", kRefLatitude + 0.003, kRefLongitude, 180, 4000, 100, false)};
  file["gates"] = {gate("GATE", 1, "NONE", -700, -300), gate("GATE", 2, "A", -500, -300),
                   gate("PARKING", 7, "NONE", -300, -300)};
  // a-b joined in both directions and twice more, b-c once, a self loop, and one connection to a node the
  // file does not hold.
  file["rawTaxiPoints"] = {
      node("a", 0, -200, {connection("b"), connection("b"), connection("a"), connection("missing")}),
      node("b", 100, -200, {connection("a"), connection("c", "B")}),
      node("c", 100, -300, {connection("b", "B", 3), connection("a", "C", 3)})};
  const auto doc = parse(draw(file));

  EXPECT_EQ(byClass(doc, "runways", "rect", "runway").size(), 2U);
  EXPECT_EQ(byClass(doc, "runways", "rect", "unpaved").size(), 1U);
  EXPECT_EQ(byClass(doc, "taxiways", "circle", "taxi-node").size(), 3U);
  // The eight connections shrink to three lines: one is the loop, one has no target, and three
  // repeat a pair that is already drawn, whichever way round.
  EXPECT_EQ(byClass(doc, "taxiways", "line", "taxi-link").size(), 3U);  // a-b, b-c, c-a
  EXPECT_EQ(byClass(doc, "taxiways", "line", "to-gate").size(), 1U);    // c-a, the first c-b was taken from b
  std::vector<std::string> gateLabels;
  for (const auto& t : byClass(doc, "gates", "text", "gate-label")) gateLabels.emplace_back(t.text().get());
  // The labels are compared as a list, so their order has to be that of the file.
  EXPECT_EQ(gateLabels, (std::vector<std::string>{"GATE 1", "GATE 2A", "PARKING 7"}));
  const auto gates = byClass(doc, "gates", "circle", "gate");
  ASSERT_EQ(gates.size(), 3U);
  EXPECT_STREQ(gates[0].child("title").text().get(), "GATE 1 (CVA)");
}

TEST(AirportView, GateAtANodesPositionIsDrawnOnIt) {
  json file = emptyAirport();
  // Gate and node share the same local metres, so both must go through the same conversion to
  // pixels to land on one spot.
  file["gates"] = {gate("GATE", 4, "NONE", -350, 125)};
  file["rawTaxiPoints"] = {node("n", -350, 125), node("m", 400, -90)};
  const auto doc = parse(draw(file));
  const auto gates = byClass(doc, "gates", "circle", "gate");
  const auto nodes = byClass(doc, "taxiways", "circle", "taxi-node");
  ASSERT_FALSE(gates.empty());
  ASSERT_EQ(nodes.size(), 2U);
  EXPECT_LT(distance(centre(gates[0]), centre(nodes[0])), 0.01);
}

TEST(AirportView, NamesWithMarkupAndControlCharactersStayText) {
  const std::string name = "Cedar <Valley> & \"Sons\" 'Field'";
  // XML 1.0 cannot carry the character U+0001 at all, not even escaped, so the title is expected
  // to hold the name without it.
  json file = emptyAirport(name + "\x01");
  file["gates"] = {gate("<&\">", 3, "NONE", 0, 0)};
  // If the path's name were written as it stands, its "</title>" would close the title element
  // early and the document would no longer parse.
  file["rawTaxiPoints"] = {node("a", 10, 10, {connection("b", "A&B</title>")}), node("b", 50, 10)};
  std::string svg = draw(file);
  const auto doc = parse(svg);
  EXPECT_EQ(std::string(doc.child("svg").child("title").text().get()), "KCVR " + name);
  EXPECT_EQ(std::string(byClass(doc, "gates", "text", "gate-label").at(0).text().get()), "<&\"> 3");
  const auto links = byClass(doc, "taxiways", "line", "taxi-link");
  ASSERT_FALSE(links.empty());
  EXPECT_STREQ(links[0].child("title").text().get(), "A&B</title>");
}

TEST(XmlEscape, KeepsWhatXmlCarriesAndReplacesWhatItCannot) {
  // Control characters that XML forbids vanish, while each byte that is not part of valid UTF-8
  // becomes U+FFFD, the bytes EF BF BD. The three bytes of the surrogate therefore give three
  // replacements. The NUL is appended as a single character because a string built from a literal
  // would end there.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {std::string("bell\x07nul") + '\0' + "x", "bellnulx"},
      {"caf\xC3\xA9 \xE2\x9C\x88", "caf\xC3\xA9 \xE2\x9C\x88"},  // é and ✈ pass through
      {"bad\xFF", "bad\xEF\xBF\xBD"},                            // a stray byte
      {"cut\xE2\x9C", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},            // a sequence cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong slash
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
  };
  for (const auto& [in, expected] : cases) {
    EXPECT_EQ(xmlEscape(in), expected) << in;
    // Puts the text in an attribute and in element content, since a bare quote breaks only the
    // first.
    const std::string doc = "<t a=\"" + xmlEscape(in) + "\">" + xmlEscape(in) + "</t>";
    pugi::xml_document parsed;
    EXPECT_TRUE(parsed.load_string(doc.c_str())) << in;
  }
}

TEST(AirportView, RefusesFilesItCannotDraw) {
  json noPosition = emptyAirport();
  // The key stays in place with a null value, which tests another path than a missing key.
  noPosition["latitude"] = nullptr;
  json badLength = emptyAirport();
  badLength["runways"] = {runwayEnd("09", "27", kRefLatitude, kRefLongitude, 90, 100, 10)};
  badLength["runways"][0]["lengthFeet"] = "long";
  json noRunways = emptyAirport();
  noRunways.erase("runways");
  json badConnection = emptyAirport();
  // The inner json{...} spells out one connection object, complete but for its taxiPointGuid.
  badConnection["rawTaxiPoints"] = {node("a", 0, 0, {json{{"icao", "A"}, {"pathType", 1}}})};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{}", "the file holds no airport (no \"icaoId\")"},
      {"[1,2]", "the file is not a JSON object"},
      {"{\"icaoId\":", "the file is not valid JSON"},
      {noPosition.dump(), "airport: the reference position is not a number"},
      {badLength.dump(), "airport.runways[0].lengthFeet: expected a number"},
      {noRunways.dump(), "airport.runways: missing"},
      {badConnection.dump(), "airport.rawTaxiPoints[0].connections[0].taxiPointGuid: missing"},
      {emptyAirport().dump(), "airport KCVR has no runway, gate or taxi node to draw"},
  };
  // Messages are compared word for word, including the path with its indexes, so rewording one in
  // the reader or the drawing code means changing it here.
  for (const auto& [text, error] : cases) {
    const auto svg = drawAirportText(text);
    EXPECT_FALSE(svg.value.has_value()) << text;
    EXPECT_EQ(svg.error, error) << text;
  }
}

TEST(AirportView, ItemsWithoutAPositionAreLeftOutNotFatal) {
  json file = emptyAirport();
  file["gates"] = {gate("GATE", 1, "NONE", 0, 0), gate("GATE", 2, "NONE", 40, 0)};
  file["gates"][1]["biasX"] = nullptr;  // how the bridge writes a non-finite value
  file["rawTaxiPoints"] = {node("a", 0, 10, {connection("b")}), node("b", 0, 50, {connection("a")})};
  file["rawTaxiPoints"][1]["biasZ"] = nullptr;
  const auto airport = readAirport(file);
  ASSERT_TRUE(airport.value) << airport.error;
  // One gate and one node were dropped for want of a coordinate.
  EXPECT_EQ(airport.value->skippedItems, 2U);
  EXPECT_EQ(airport.value->danglingConnections, 0U);  // the link to the dropped node is not a broken one
  // Draws the model that was just read, not the text, so the counts above and the picture come
  // from the same object.
  const auto doc = parse(drawAirport(*airport.value).value.value_or(""));
  EXPECT_EQ(byClass(doc, "gates", "circle", "gate").size(), 1U);
  EXPECT_EQ(byClass(doc, "taxiways", "circle", "taxi-node").size(), 1U);
}

}  // namespace
}  // namespace demo
