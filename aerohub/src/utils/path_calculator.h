#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "utils/json_writer.h"

namespace aerohub {

struct TaxiConnection {
  std::string icao;
  bool isGate = false;
  float widthFeet = 0.0F;
  std::uint32_t pathType = 0;
  std::string taxiPointGuid;

  bool operator==(const TaxiConnection&) const = default;
};

struct TaxiPoint {
  std::string guid;
  bool isTerminus = false;
  std::uint32_t pointType = 0;
  std::uint32_t orientation = 0;
  double biasX = 0.0;
  double biasZ = 0.0;
  std::vector<TaxiConnection> connections;
};

// Turns taxi paths into the node graph of the generated airport file. Every path added makes two
// nodes with one edge each way (the records are read into paths by sim_types/taxi_paths.h); the network step
// then folds all nodes at exactly the same position into the earliest one. The folding is done by grouping on
// position in one pass, which gives what comparing every pair of nodes and merging the later into the earlier
// would give: the same survivors, their edges in the same order, and the same edge targets (including the
// edges a survivor held towards a node it later absorbed, which keep naming that node).
class PathCalculator {
 public:
  using GuidSource = std::function<std::string()>;

  // Fresh random version-4 UUIDs.
  PathCalculator();
  explicit PathCalculator(GuidSource guids);

  struct Node {
    std::uint32_t pointType;
    std::uint32_t orientation;
    double biasX;
    double biasZ;
  };
  struct PathEdge {
    std::string icao;
    bool isGate;
    float widthFeet;
    std::uint32_t pathType;
  };

  void addPath(const Node& from, const Node& to, PathEdge edge);
  void buildNetwork();

  // The surviving nodes in creation order.
  [[nodiscard]] std::vector<TaxiPoint> points() const;
  // The same nodes straight into a JSON array (the rawTaxiPoints value).
  void writePoints(JsonWriter& w) const;

  // Every node made by the first step, survivors and absorbed alike, in creation order.
  [[nodiscard]] const std::vector<std::string>& pointOrder() const { return guids_; }

 private:
  template <class Visit>
  void forEachConnection(std::uint32_t survivor, Visit&& visit) const;
  void addNode(const Node& node);

  GuidSource guidSource_;
  // Nodes come in pairs: 2k and 2k+1 are the ends of kept path k, each holding one edge to the other.
  std::vector<std::string> guids_;
  std::vector<Node> nodes_;
  std::vector<PathEdge> pathEdges_;
  // After the network step: the node each one was folded into (itself for survivors), where its
  // edge points, and the next node of the same position in creation order.
  std::vector<std::uint32_t> survivor_;
  std::vector<std::uint32_t> edgeTarget_;
  std::vector<std::uint32_t> nextInGroup_;
  std::vector<std::uint32_t> groupSize_;
  bool networkBuilt_ = false;
};

}  // namespace aerohub
