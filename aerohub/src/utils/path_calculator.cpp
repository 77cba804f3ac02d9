#include "utils/path_calculator.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

namespace aerohub {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

PathCalculator::GuidSource randomGuids() {
  auto generator = std::make_shared<boost::uuids::random_generator_mt19937>();
  return [generator] { return boost::uuids::to_string((*generator)()); };
}

// Exact position equality as a hash key: +0 and -0 compare equal, so they share one key.
struct PositionKey {
  std::uint64_t x;
  std::uint64_t z;
  bool operator==(const PositionKey&) const = default;
};

struct PositionHash {
  std::size_t operator()(const PositionKey& k) const noexcept {
    std::uint64_t h = k.x * 0x9E3779B97F4A7C15ULL;
    h ^= (k.z + 0x7F4A7C159E3779B9ULL + (h << 6) + (h >> 2));
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
  }
};

std::uint64_t keyBits(double v) {
  return std::bit_cast<std::uint64_t>(v == 0.0 ? 0.0 : v);
}

}  // namespace

PathCalculator::PathCalculator() : guidSource_(randomGuids()) {}

PathCalculator::PathCalculator(GuidSource guids) : guidSource_(std::move(guids)) {}

void PathCalculator::addNode(const Node& node) {
  nodes_.push_back(node);
  guids_.push_back(guidSource_());
}

void PathCalculator::addPath(const Node& from, const Node& to, PathEdge edge) {
  addNode(from);
  addNode(to);
  pathEdges_.push_back(std::move(edge));
  networkBuilt_ = false;
}

void PathCalculator::buildNetwork() {
  const auto n = static_cast<std::uint32_t>(nodes_.size());
  survivor_.assign(n, kNone);
  edgeTarget_.assign(n, kNone);
  nextInGroup_.assign(n, kNone);
  groupSize_.assign(n, 0);
  std::vector<std::uint32_t> groupTail(n, kNone);

  std::unordered_map<PositionKey, std::uint32_t, PositionHash> firstAt;
  firstAt.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const Node& node = nodes_[i];
    // NaN equals nothing, not even itself: such a node stays on its own.
    if (std::isnan(node.biasX) || std::isnan(node.biasZ)) {
      survivor_[i] = i;
    } else {
      survivor_[i] =
          firstAt.try_emplace(PositionKey{keyBits(node.biasX), keyBits(node.biasZ)}, i).first->second;
    }
    const std::uint32_t s = survivor_[i];
    if (groupTail[s] != kNone) nextInGroup_[groupTail[s]] = i;
    groupTail[s] = i;
    ++groupSize_[s];
  }

  // A survivor absorbs the later nodes of its position one at a time, appending their edges, and
  // each absorption re-aims every edge towards the absorbed node at the survivor, except the
  // edges the survivor itself holds at that moment. An edge to the absorbed node p held by a node of
  // the same position is already the survivor's when it was created earlier than p, and so keeps
  // naming p; every other edge to p ends up naming p's survivor.
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t p = i ^ 1U;
    const std::uint32_t sp = survivor_[p];
    if (p == sp || (survivor_[i] == sp && i < p)) {
      edgeTarget_[i] = p;
    } else {
      edgeTarget_[i] = sp;
    }
  }
  networkBuilt_ = true;
}

template <class Visit>
void PathCalculator::forEachConnection(std::uint32_t survivor, Visit&& visit) const {
  for (std::uint32_t m = survivor; m != kNone; m = nextInGroup_[m]) visit(pathEdges_[m / 2], edgeTarget_[m]);
}

std::vector<TaxiPoint> PathCalculator::points() const {
  std::vector<TaxiPoint> out;
  if (!networkBuilt_) return out;
  for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
    if (survivor_[i] != i) continue;
    const Node& node = nodes_[i];
    TaxiPoint& point = out.emplace_back();
    point.guid = guids_[i];
    point.isTerminus = groupSize_[i] == 1 || groupSize_[i] > 2;
    point.pointType = node.pointType;
    point.orientation = node.orientation;
    point.biasX = node.biasX;
    point.biasZ = node.biasZ;
    forEachConnection(i, [&](const PathEdge& e, std::uint32_t target) {
      point.connections.push_back({e.icao, e.isGate, e.widthFeet, e.pathType, guids_[target]});
    });
  }
  return out;
}

void PathCalculator::writePoints(JsonWriter& w) const {
  w.beginArray();
  if (networkBuilt_) {
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
      if (survivor_[i] != i) continue;
      const Node& node = nodes_[i];
      w.beginObject()
          .field("guid", std::string_view(guids_[i]))
          .field("isTerminus", groupSize_[i] == 1 || groupSize_[i] > 2)
          .field("pointType", node.pointType)
          .field("orientation", node.orientation)
          .field("biasX", node.biasX)
          .field("biasZ", node.biasZ);
      w.key("connections").beginArray();
      forEachConnection(i, [&](const PathEdge& e, std::uint32_t target) {
        w.beginObject()
            .field("icao", std::string_view(e.icao))
            .field("isGate", e.isGate)
            .field("widthFeet", e.widthFeet)
            .field("pathType", e.pathType)
            .field("taxiPointGuid", std::string_view(guids_[target]))
            .endObject();
      });
      w.endArray().endObject();
    }
  }
  w.endArray();
}

}  // namespace aerohub
