#pragma once

#include <string>

#include "airport_model.h"

namespace demo {

// Draws an airport as an SVG picture, north up, scaled to fit: runways as rotated rectangles with their
// end identifiers, the taxi network as lines between its nodes, gates as marks with their names, a
// title, a legend, a scale bar and a north arrow. Fails when there is nothing to draw.
//
// Element classes a reader can rely on: "runway" (rect, rotated with transform="rotate(a cx cy)"),
// "runway-id" (text), "taxi-link" (line), "taxi-node" (circle), "gate" (circle), "gate-label" (text).
Outcome<std::string> drawAirport(const Airport& airport);

// A generated airport file's JSON text straight to SVG.
Outcome<std::string> drawAirportText(std::string_view json);

// Text made safe for XML character data and attribute values: markup characters escaped, control
// characters XML cannot carry dropped, and invalid UTF-8 replaced by U+FFFD.
std::string xmlEscape(std::string_view text);

}  // namespace demo
