/*
 * Turns an Airport into SVG text, or JSON text by way of readAirportText. drawAirport collects the
 * extent of runways, gates and nodes in Bounds, fixes one Projection from it, and then writes the
 * picture through an SvgWriter in paint order, later elements covering earlier ones. The writer
 * and drawAirport append to the same string, so the order of calls is the order in the file. Text
 * from the airport goes through xmlEscape before it is written.
 */
#include "airport_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "utils/utf8.h"

namespace demo {
namespace {

// Limits for the plot alone; with margins, header and footer a picture is at most 1080 by 974
// pixels.
constexpr double kMaxPlotWidth = 1000;
constexpr double kMaxPlotHeight = 760;
constexpr double kMargin = 40;
constexpr double kHeader = 64;
constexpr double kFooter = 70;
constexpr double kMinSpanMetres = 200;  // a lone gate still gets a sensible scale

// 12.50 becomes "12.5" and 3.00 becomes "3". The point written by %.2f stops the loop, so the
// zeros of 100 are kept.
std::string num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  std::string s = buffer;
  // Trailing zeros only make the file longer.
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // -0.001 rounds to "-0.00", which is trimmed to "-0".
  return s == "-0" ? "0" : s;
}

struct Bounds {
  // Starting inside out at infinity lets the first point set all four sides.
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();
  void add(LocalPoint p, double pad = 0) {
    minX = std::min(minX, p.x - pad);
    maxX = std::max(maxX, p.x + pad);
    minY = std::min(minY, p.y - pad);
    maxY = std::max(maxY, p.y + pad);
  }
  bool empty() const { return minX > maxX; }
};

// Metres east/north to picture pixels, y growing downwards.
struct Projection {
  double scale = 1;  // pixels per metre
  // The origin is the north-west corner in metres; left and top are the pixels where it lands.
  double originX = 0;
  double originY = 0;
  double left = 0;
  double top = 0;
  double x(LocalPoint p) const { return left + (p.x - originX) * scale; }
  // Subtracting from the north edge turns the axis over: with originY 800, scale 0.5 and top 104,
  // a point at y 600 lands at 204.
  double y(LocalPoint p) const { return top + (originY - p.y) * scale; }
};

// Bearing 0 is north and 90 east. Negative metres step backwards, and bearings past 360 work
// because sine and cosine repeat.
LocalPoint along(LocalPoint from, double bearingDegrees, double metres) {
  const double b = bearingDegrees * std::numbers::pi / 180.0;
  return {from.x + std::sin(b) * metres, from.y + std::cos(b) * metres};
}

// Picks the longest step that fits in 150 pixels, relying on the steps being in ascending order.
// At 4 m per pixel the target is 600 m, so the bar is 500 m, or 125 pixels.
double niceScaleLength(double metresPerPixel) {
  const double target = 150 * metresPerPixel;
  double best = 10;
  for (double step : {10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0}) {
    if (step <= target) best = step;
  }
  return best;
}

// XML 1.0 cannot carry U+FFFE and U+FFFF, not even as references.
bool xmlCharacter(char32_t cp) {
  return cp != 0xFFFE && cp != 0xFFFF;
}

// line, circle and textAt take local metres and project them; text takes pixels, as does the
// radius of a circle.
class SvgWriter {
 public:
  explicit SvgWriter(const Projection& projection) : p_(projection) {}
  std::string& out() { return out_; }
  void line(const char* cls, LocalPoint a, LocalPoint b, const std::string& title = {}) {
    out_ += "<line class=\"" + std::string(cls) + "\" x1=\"" + num(p_.x(a)) + "\" y1=\"" + num(p_.y(a)) +
            "\" x2=\"" + num(p_.x(b)) + "\" y2=\"" + num(p_.y(b)) + "\"";
    close("line", title);
  }
  void circle(const char* cls, LocalPoint c, double radiusPixels, const std::string& title = {}) {
    out_ += "<circle class=\"" + std::string(cls) + "\" cx=\"" + num(p_.x(c)) + "\" cy=\"" + num(p_.y(c)) +
            "\" r=\"" + num(radiusPixels) + "\"";
    close("circle", title);
  }
  void text(const char* cls, double x, double y, const std::string& content, const char* anchor = "middle") {
    out_ += "<text class=\"" + std::string(cls) + "\" x=\"" + num(x) + "\" y=\"" + num(y) +
            "\" text-anchor=\"" + anchor + "\">" + xmlEscape(content) + "</text>\n";
  }
  void textAt(const char* cls, LocalPoint at, const std::string& content) {
    text(cls, p_.x(at), p_.y(at), content);
  }

 private:
  // A hover title, when there is one, is a child element.
  void close(const char* element, const std::string& title) {
    // line and circle leave their start tag open for this to finish.
    if (title.empty()) {
      out_ += "/>\n";
    } else {
      out_ += "><title>" + xmlEscape(title) + "</title></" + element + ">\n";
    }
  }

  // A reference, so the projection must be complete before drawing starts and outlive the writer.
  const Projection& p_;
  std::string out_;
};

// Both special cases keep the "taxi-link" class, so the base style still applies. Other values,
// including the 0 stored for a null pathType, get the plain style.
const char* linkClass(unsigned pathType) {
  switch (pathType) {
    case 2:
      return "taxi-link on-runway";
    case 3:
      return "taxi-link to-gate";
    default:
      return "taxi-link";
  }
}

// The selectors must match the class names written below. Rules with two classes override the
// single-class ones, so "runway unpaved" takes its colours from the second rule.
constexpr const char* kStyle =
    "<style>\n"
    ".background{fill:#f4f1ea}\n"
    ".title{font-size:20px;font-weight:bold;fill:#1d2733}\n"
    ".subtitle,.legend-text{font-size:12px;fill:#3d4a57}\n"
    ".runway{fill:#4a4f55;stroke:#2b2e31;stroke-width:1}\n"
    ".runway.unpaved{fill:#8fae6b;stroke:#5d7a3f}\n"
    ".runway-centerline{stroke:#ffffff;stroke-width:1;stroke-dasharray:8 6}\n"
    ".runway-id{font-size:13px;font-weight:bold;fill:#1d2733;dominant-baseline:central}\n"
    ".taxi-link{stroke:#d9a400;stroke-width:2;stroke-linecap:round}\n"
    ".taxi-link.on-runway{stroke:#f2d36b;stroke-width:1}\n"
    ".taxi-link.to-gate{stroke:#c47f00;stroke-dasharray:3 3}\n"
    ".taxi-node{fill:#7a5c00}\n"
    ".gate{fill:#2f7fc1;fill-opacity:0.35;stroke:#1b5a8f;stroke-width:1.2}\n"
    ".gate-heading{stroke:#1b5a8f;stroke-width:1.2}\n"
    ".gate-label{font-size:10px;fill:#143f66}\n"
    ".north{fill:#1d2733}\n"
    ".scale-bar{stroke:#1d2733;stroke-width:2}\n"
    "</style>\n";

}  // namespace

std::string xmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto sequence = aerohub::utf8SequenceAt(text, i);
    if (!sequence || !xmlCharacter(sequence->codePoint)) {
      aerohub::appendUtf8(out, 0xFFFD);
      // Only one byte is passed over, so valid text right after a broken sequence is kept.
      ++i;
      continue;
    }
    if (sequence->length > 1) {
      out.append(text.substr(i, sequence->length));
      i += sequence->length;
      continue;
    }
    ++i;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      // Both quote marks are escaped because the result may stand in an attribute.
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // XML 1.0 has no way to carry other control characters, not even as references.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
  return out;
}

Outcome<std::string> drawAirport(const Airport& airport) {
  // Without any of these the bounds would stay infinite. Links need no test, since they join
  // nodes.
  if (airport.runways.empty() && airport.gates.empty() && airport.taxiNodes.empty()) {
    return Outcome<std::string>::failure("airport " + airport.icao +
                                         " has no runway, gate or taxi node to draw");
  }

  Bounds bounds;
  for (const Runway& r : airport.runways) {
    // Half the width to either side of both thresholds gives the four corners of the turned
    // rectangle.
    for (double side : {-0.5, 0.5}) {
      bounds.add(along(r.threshold(), r.bearingDegrees + 90, side * r.widthMetres));
      bounds.add(along(r.oppositeThreshold(), r.bearingDegrees + 90, side * r.widthMetres));
    }
  }
  for (const Gate& g : airport.gates) bounds.add(g.position, g.radiusMetres);
  for (const TaxiNode& n : airport.taxiNodes) bounds.add(n.position);
  // Room for the runway identifiers beyond the thresholds.
  const double grow = std::max({kMinSpanMetres - (bounds.maxX - bounds.minX),
                                kMinSpanMetres - (bounds.maxY - bounds.minY), 0.0}) /
                      2;
  // grow is half the larger shortfall below 200 m, applied to both axes: 120 by 300 m gets 40 m a
  // side and becomes 200 by 380, while a layout of at least 200 m both ways gets none.
  bounds.minX -= grow;
  bounds.maxX += grow;
  bounds.minY -= grow;
  bounds.maxY += grow;
  const double spanX = std::max(bounds.maxX - bounds.minX, kMinSpanMetres);
  const double spanY = std::max(bounds.maxY - bounds.minY, kMinSpanMetres);

  Projection projection;
  // The smaller ratio fits both axes: 3000 by 1000 m gives 0.333 pixels per metre, a plot of 1000
  // by 333.
  projection.scale = std::min(kMaxPlotWidth / spanX, kMaxPlotHeight / spanY);
  projection.originX = bounds.minX - (spanX - (bounds.maxX - bounds.minX)) / 2;
  projection.originY = bounds.maxY + (spanY - (bounds.maxY - bounds.minY)) / 2;
  projection.left = kMargin;
  projection.top = kHeader + kMargin;
  // A tall, narrow airport would leave the title and legend too little room: 200 by 2000 m is 76
  // pixels of plot plus 80 of margin, so 520 is used.
  const double width = std::max(spanX * projection.scale + 2 * kMargin, 520.0);
  const double height = kHeader + spanY * projection.scale + 2 * kMargin + kFooter;

  SvgWriter svg(projection);
  std::string& out = svg.out();
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" + num(height) +
         "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\" font-family=\"sans-serif\">\n";
  out += "<title>" + xmlEscape(airport.icao + " " + airport.name) + "</title>\n";
  out += kStyle;
  out += "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" + num(width) + "\" height=\"" + num(height) +
         "\"/>\n";
  svg.text("title", kMargin, 30, airport.icao + "  " + airport.name, "start");
  char position[128];
  // The letter carries the sign, hence the absolute values: a latitude of -33.5 prints as
  // 33.50000S.
  std::snprintf(position, sizeof position, "%.5f%c %.5f%c, elevation %d ft", std::abs(airport.latitude),
                airport.latitude < 0 ? 'S' : 'N', std::abs(airport.longitude),
                airport.longitude < 0 ? 'W' : 'E', airport.elevationFeet);
  svg.text("subtitle", kMargin, 50,
           std::string(position) + "; " + std::to_string(airport.runways.size()) + " runways, " +
               std::to_string(airport.gates.size()) + " gates, " + std::to_string(airport.taxiNodes.size()) +
               " taxi nodes, " + std::to_string(airport.taxiLinks.size()) + " taxi links",
           "start");

  out += "<g id=\"runways\">\n";
  for (const Runway& r : airport.runways) {
    // The rectangle is laid out flat around this point and then turned about it; bearing 40 gives
    // an angle of -50.
    const double cx = projection.x(r.center);
    const double cy = projection.y(r.center);
    const double length = r.lengthMetres * projection.scale;
    // Keeps narrow runways visible: 30 m at 0.05 pixels per metre would be 1.5 pixels.
    const double w = std::max(r.widthMetres * projection.scale, 2.0);
    // An unrotated rectangle lies east-west (bearing 90); SVG angles turn clockwise on screen.
    out += "<rect class=\"runway" + std::string(r.paved ? "" : " unpaved") + "\" x=\"" +
           num(cx - length / 2) + "\" y=\"" + num(cy - w / 2) + "\" width=\"" + num(length) + "\" height=\"" +
           num(w) + "\" transform=\"rotate(" + num(r.bearingDegrees - 90) + " " + num(cx) + " " + num(cy) +
           ")\"><title>" + xmlEscape(r.identifier + "/" + r.reverseIdentifier) + "</title></rect>\n";
    // On a runway only a few pixels wide the dashes would cover much of the surface.
    if (w >= 6) svg.line("runway-centerline", r.threshold(), r.oppositeThreshold());
    // along works in metres, so 14 pixels are converted back: 28 m at scale 0.5. The minus sign
    // puts the first label before its threshold, outside the runway.
    const double labelOffset = 14 / projection.scale;
    svg.textAt("runway-id", along(r.threshold(), r.bearingDegrees, -labelOffset), r.identifier);
    svg.textAt("runway-id", along(r.oppositeThreshold(), r.bearingDegrees, labelOffset), r.reverseIdentifier);
  }
  out += "</g>\n<g id=\"taxiways\">\n";
  for (const TaxiLink& link : airport.taxiLinks) {
    // Relies on the indices that readTaxiNetwork stored, so taxiNodes must not be reordered or
    // trimmed in between.
    svg.line(linkClass(link.pathType), airport.taxiNodes[link.from].position,
             airport.taxiNodes[link.to].position, link.name);
  }
  for (const TaxiNode& node : airport.taxiNodes) svg.circle("taxi-node", node.position, 1.8);
  out += "</g>\n<g id=\"gates\">\n";
  for (const Gate& g : airport.gates) {
    const double r = std::max(g.radiusMetres * projection.scale, 4.0);
    svg.circle("gate", g.position, r, g.title);
    // Dividing by the scale returns the drawn radius to metres, so the line ends on the circle
    // even when the 4 pixel minimum applies.
    svg.line("gate-heading", g.position, along(g.position, g.headingDegrees, r / projection.scale));
    svg.text("gate-label", projection.x(g.position), projection.y(g.position) - r - 3, g.label);
  }
  out += "</g>\n";

  // Legend, scale bar and north arrow along the bottom.
  const double legendY = height - kFooter + 20;
  out += "<g id=\"legend\">\n";
  out += "<rect class=\"runway\" x=\"" + num(kMargin) + "\" y=\"" + num(legendY - 5) +
         "\" width=\"28\" height=\"10\"/>\n";
  svg.text("legend-text", kMargin + 34, legendY + 4, "paved runway", "start");
  out += "<rect class=\"runway unpaved\" x=\"" + num(kMargin + 130) + "\" y=\"" + num(legendY - 5) +
         "\" width=\"28\" height=\"10\"/>\n";
  svg.text("legend-text", kMargin + 164, legendY + 4, "unpaved runway", "start");
  out += "<line class=\"taxi-link\" x1=\"" + num(kMargin) + "\" y1=\"" + num(legendY + 24) + "\" x2=\"" +
         num(kMargin + 28) + "\" y2=\"" + num(legendY + 24) + "\"/>\n";
  svg.text("legend-text", kMargin + 34, legendY + 28, "taxi network", "start");
  out +=
      "<circle class=\"gate\" cx=\"" + num(kMargin + 144) + "\" cy=\"" + num(legendY + 24) + "\" r=\"6\"/>\n";
  svg.text("legend-text", kMargin + 164, legendY + 28, "gate or parking", "start");
  const double scaleMetres = niceScaleLength(1 / projection.scale);
  // The bar ends at the right margin, so its start is found by going back its length in pixels.
  const double barX = width - kMargin - scaleMetres * projection.scale;
  out += "<line class=\"scale-bar\" x1=\"" + num(barX) + "\" y1=\"" + num(legendY + 24) + "\" x2=\"" +
         num(width - kMargin) + "\" y2=\"" + num(legendY + 24) + "\"/>\n";
  svg.text("legend-text", barX + scaleMetres * projection.scale / 2, legendY + 16, num(scaleMetres) + " m",
           "middle");
  const double nx = width - kMargin - 10;
  // The arrow stands in the header, its tip 24 pixels from the top. It needs no rotation, as the
  // projection keeps north up.
  const double ny = kHeader - 40;
  out += "<path class=\"north\" d=\"M " + num(nx) + " " + num(ny) + " L " + num(nx - 7) + " " + num(ny + 20) +
         " L " + num(nx) + " " + num(ny + 15) + " L " + num(nx + 7) + " " + num(ny + 20) + " Z\"/>\n";
  svg.text("legend-text", nx, ny + 34, "N", "middle");
  out += "</g>\n</svg>\n";
  // out refers to the writer's buffer, so this takes the text away from the writer; nothing may be
  // drawn after it.
  return {std::move(out), {}};
}

Outcome<std::string> drawAirportText(std::string_view json) {
  Outcome<Airport> airport = readAirportText(json);
  if (!airport.value) return Outcome<std::string>::failure(airport.error);
  return drawAirport(*airport.value);
}

}  // namespace demo
