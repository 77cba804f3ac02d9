/*
 * Feeds records one at a time into an AirportCollector and checks how a flat stream is rebuilt
 * into nested airport data. A child record carries no link to its parent, so its place depends on
 * what came before it: the latest runway, gate, approach, departure or arrival, and the kind of
 * transition last opened. That makes the order of the place calls the real input of these tests.
 * Two pieces of state matter: the collection, which takeCollection hands over and replaces with an
 * empty one, and the nesting, which lives on into the next reply.
 */
#include <gtest/gtest.h>

#include "sim_types/airport_collector.h"
#include "support/byte_builder.h"
#include "support/log_capture.h"

namespace aerohub {
namespace {

using testing::ByteBuilder;
using testing::LogCapture;

// Width is a tenth of the length, so pave(3.0F) has length 3 and width 0.3. Different lengths give
// unequal values, which lets a plain comparison show a pavement that landed in the wrong slot.
PavementData pave(float length) {
  return {length, length / 10.0F, 1};
}

// The default type 18 is an ordinary leg that needs a fix to be kept. Pass 22 to get the one type
// tried here that survives an empty fix.
ApproachLegData leg(const char* fix, std::int32_t type = 18) {
  ApproachLegData l;
  l.fix_icao = fix;
  l.leg_type = type;
  return l;
}

ApproachTransitionData approachTransition(const char* name) {
  ApproachTransitionData t;
  t.name = name;
  return t;
}

EnrouteTransitionData enrouteTransition(const char* name) {
  EnrouteTransitionData t;
  t.name = name;
  return t;
}

RunwayTransitionData runwayTransition(std::int32_t number, std::int32_t designator) {
  RunwayTransitionData t;
  t.runway_number = number;
  t.runway_designator = designator;
  return t;
}

// Reduces legs to their fix names in stream order, so one comparison checks count, order and
// membership together.
std::vector<std::string> fixes(const std::vector<ApproachLegData>& legs) {
  std::vector<std::string> out;
  out.reserve(legs.size());
  for (const auto& l : legs) out.push_back(l.fix_icao);
  return out;
}

using Fixes = std::vector<std::string>;

// A pavement does not say which slot it belongs to; a counter picks it. Six records fill the six
// slots of one runway and bring the counter from 5 back to 0, so the seventh starts on the runway
// placed after them.
TEST(AirportCollectorTest, PavementsFillSlotsInOrderAndWrapToTheNextRunway) {
  AirportCollector c;
  c.place(RunwayData{});
  for (int i = 1; i <= 6; ++i) c.place(pave(static_cast<float>(i)));
  EXPECT_EQ(c.collection().pavment_state, 0);
  c.place(RunwayData{});
  c.place(pave(7.0F));
  c.place(pave(8.0F));

  const RunwayData& first = c.collection().runways[0];
  EXPECT_EQ(first.primary_blastpad, pave(1.0F));
  EXPECT_EQ(first.secondary_blastpad, pave(2.0F));
  EXPECT_EQ(first.primary_threshold, pave(3.0F));
  EXPECT_EQ(first.secondary_threshold, pave(4.0F));
  EXPECT_EQ(first.primary_overrun, pave(5.0F));
  EXPECT_EQ(first.secondary_overrun, pave(6.0F));
  const RunwayData& second = c.collection().runways[1];
  EXPECT_EQ(second.primary_blastpad, pave(7.0F));
  EXPECT_EQ(second.secondary_blastpad, pave(8.0F));
  // Only two pavements reached this runway, so its third slot still holds the default and the
  // counter rests at 2.
  EXPECT_EQ(second.primary_threshold, PavementData{});
  EXPECT_EQ(c.collection().pavment_state, 2);
}

// A dropped pavement must not advance the counter. If it did, the first pavement of the next
// runway would land in the secondary blastpad slot and the later ones would be shifted too.
TEST(AirportCollectorTest, PavementWithoutRunwayIsDroppedAndKeepsTheCounter) {
  LogCapture log;
  AirportCollector c;
  c.place(pave(1.0F));
  EXPECT_EQ(c.collection().pavment_state, 0);
  EXPECT_TRUE(c.collection().runways.empty());
  EXPECT_TRUE(log.contains("warning Recieved a Pavement structure but no runway has been pushed"));
}

// An airline joins the gate placed last, so AAL goes to gate 0, while DAL and UAL go to gate 1.
// BAW comes before both gates and appears in neither list.
TEST(AirportCollectorTest, AirlinesGoToTheCurrentGateAndOrphansAreDropped) {
  LogCapture log;
  AirportCollector c;
  c.place(GateAirlineData{"BAW"});  // before any gate
  EXPECT_TRUE(log.contains("warning Received a GateAirlineData record with no gate"));
  GateData gate;
  gate.airlines.push_back({"stale"});  // a placed gate starts with no airlines
  c.place(gate);
  c.place(GateAirlineData{"AAL"});
  c.place(GateData{});
  c.place(GateAirlineData{"DAL"});
  c.place(GateAirlineData{"UAL"});
  ASSERT_EQ(c.collection().gates.size(), 2U);
  EXPECT_EQ(c.collection().gates[0].airlines, (std::vector<GateAirlineData>{{"AAL"}}));
  EXPECT_EQ(c.collection().gates[1].airlines, (std::vector<GateAirlineData>{{"DAL"}, {"UAL"}}));

  // The gate index outlives the reply; the next reply's first airline has no gate to go to.
  (void)c.takeCollection();
  // Two gates leave the index at 1 while the new collection has no gates. The index therefore has
  // to be checked against the list before use, or JBU would be written past its end.
  EXPECT_EQ(c.nesting().currentGateIndex, 1U);
  c.place(GateAirlineData{"JBU"});
  EXPECT_TRUE(c.collection().gates.empty());
}

// Plain legs go to the latest approach transition, while final and missed legs carry their own
// wrapper types and go straight to the latest approach. F2 follows the second ApproachData, so the
// first approach must still have a single final leg.
TEST(AirportCollectorTest, ApproachTreeIsRebuiltFromTheStream) {
  AirportCollector c;
  c.place(ApproachData{});
  c.place(approachTransition("T1"));
  c.place(leg("A1"));
  c.place(leg("A2"));
  c.place(approachTransition("T2"));
  c.place(leg("B1"));
  c.place(FinalApproachLegData{leg("F1")});
  c.place(MissedApproachLegData{leg("M1")});
  c.place(ApproachData{});
  c.place(FinalApproachLegData{leg("F2")});

  ASSERT_EQ(c.collection().approaches.size(), 2U);
  const ApproachData& a = c.collection().approaches[0];
  ASSERT_EQ(a.approach_transitions.size(), 2U);
  EXPECT_EQ(fixes(a.approach_transitions[0].legs), (Fixes{"A1", "A2"}));
  EXPECT_EQ(fixes(a.approach_transitions[1].legs), (Fixes{"B1"}));
  ASSERT_EQ(a.final_legs.size(), 1U);
  EXPECT_EQ(a.final_legs[0].fix_icao, "F1");
  ASSERT_EQ(a.missed_legs.size(), 1U);
  EXPECT_EQ(a.missed_legs[0].fix_icao, "M1");
  EXPECT_EQ(c.collection().approaches[1].final_legs.size(), 1U);
}

// Type 22 is VM in the leg type table, a leg flown on a heading that ends at no fix, so an empty
// fix is valid there. The same empty fix on type 18 is dropped, leaving two of the three legs.
TEST(AirportCollectorTest, LegWithoutFixIsKeptOnlyWhenItIsAVmLeg) {
  AirportCollector c;
  c.place(SidData{});
  c.place(leg("", 22));
  c.place(leg("", 18));
  c.place(leg("FIX", 18));
  const auto& legs = c.collection().sids[0].approach_legs;
  ASSERT_EQ(legs.size(), 2U);
  EXPECT_EQ(legs[0].leg_type, 22);
  EXPECT_EQ(legs[1].fix_icao, "FIX");
}

// Legs placed before a transition are common to the procedure; after one, they belong to that
// transition until another transition or procedure starts.
TEST(AirportCollectorTest, DepartureLegsFollowTheLatestTransition) {
  AirportCollector c;
  SidData sid;
  sid.name = "DEEZZ5";
  c.place(sid);
  c.place(leg("C1"));
  c.place(enrouteTransition("E1"));
  c.place(leg("E1A"));
  c.place(leg("E1B"));
  c.place(enrouteTransition("E2"));
  c.place(leg("E2A"));
  c.place(runwayTransition(4, 1));
  c.place(leg("R1A"));
  // A new arrival also ends the open runway transition. Without that reset S1 would be treated as
  // a transition leg and not reach the common legs.
  c.place(StarData{});
  c.place(leg("S1"));
  c.place(runwayTransition(22, 2));
  c.place(leg("SR1"));

  const SidData& s = c.collection().sids.at(0);
  EXPECT_EQ(fixes(s.approach_legs), (Fixes{"C1"}));
  ASSERT_EQ(s.enroute_transitions.size(), 2U);
  EXPECT_EQ(fixes(s.enroute_transitions[0].legs), (Fixes{"E1A", "E1B"}));
  EXPECT_EQ(fixes(s.enroute_transitions[1].legs), (Fixes{"E2A"}));
  ASSERT_EQ(s.runway_transitions.size(), 1U);
  EXPECT_EQ(fixes(s.runway_transitions[0].legs), (Fixes{"R1A"}));
  const StarData& star = c.collection().stars.at(0);
  EXPECT_EQ(fixes(star.approach_legs), (Fixes{"S1"}));
  ASSERT_EQ(star.runway_transitions.size(), 1U);
  EXPECT_EQ(fixes(star.runway_transitions[0].legs), (Fixes{"SR1"}));
}

// A runway or enroute transition has no place in an approach and is dropped, yet it still changes
// the transition kind. Legs after it then match no approach transition and are lost, until the
// next ApproachTransitionData sets the kind back.
TEST(AirportCollectorTest, TransitionsDuringAnApproachAreDroppedButSilenceItsLegs) {
  AirportCollector c;
  c.place(ApproachData{});
  c.place(approachTransition("T1"));
  c.place(leg("KEPT1"));
  c.place(runwayTransition(0, 0));
  c.place(leg("LOST1"));
  c.place(enrouteTransition(""));
  c.place(leg("LOST2"));
  c.place(approachTransition("T2"));
  c.place(leg("KEPT2"));
  const ApproachData& a = c.collection().approaches[0];
  ASSERT_EQ(a.approach_transitions.size(), 2U);
  EXPECT_EQ(fixes(a.approach_transitions[0].legs), (Fixes{"KEPT1"}));
  EXPECT_EQ(fixes(a.approach_transitions[1].legs), (Fixes{"KEPT2"}));
}

// The current procedure kind decides, not whether an approach exists. SidData ends the approach,
// so F and M are not added to the approach already collected, nor do they fall through to the
// departure's common legs.
TEST(AirportCollectorTest, FinalAndMissedLegsOutsideAnApproachAreDropped) {
  AirportCollector c;
  c.place(ApproachData{});
  c.place(SidData{});
  c.place(FinalApproachLegData{leg("F")});
  c.place(MissedApproachLegData{leg("M")});
  EXPECT_TRUE(c.collection().approaches[0].final_legs.empty());
  EXPECT_TRUE(c.collection().approaches[0].missed_legs.empty());
  EXPECT_TRUE(c.collection().sids[0].approach_legs.empty());
}

// Covers children whose parent list is empty, both in a fresh collector and after a reply has been
// taken while the nesting still points at a departure.
TEST(AirportCollectorTest, ChildrenWithoutParentsAreDroppedWithAWarning) {
  LogCapture log;
  AirportCollector c;
  c.place(approachTransition(""));
  c.place(FinalApproachLegData{leg("F")});
  c.place(MissedApproachLegData{leg("M")});
  c.place(leg("A"));  // approach mode, no approach
  EXPECT_TRUE(c.collection().approaches.empty());
  EXPECT_TRUE(log.contains("Received a ApproachTransitionData record with no approach"));
  EXPECT_TRUE(log.contains("Received a FinalApproachLegData record with no approach"));
  EXPECT_TRUE(log.contains("Received a ApproachLegData record with no approach transition"));

  // Departure mode carried over from an earlier reply, with no departure in this one.
  c.place(SidData{});
  (void)c.takeCollection();
  // The nesting still says departure, but the list of departures is empty, so these children have
  // no last element to attach to.
  c.place(runwayTransition(0, 0));
  c.place(enrouteTransition(""));
  c.place(leg("B"));
  EXPECT_TRUE(c.collection().sids.empty());
  EXPECT_TRUE(log.contains("Received a RunwayTransitionData record with no departure or arrival"));

  // A transition leg whose transition list is empty.
  c.place(SidData{});
  c.place(enrouteTransition(""));
  (void)c.takeCollection();
  c.place(SidData{});
  c.place(leg("C"));  // SidData resets the transition kind, so this is a common leg
  EXPECT_EQ(fixes(c.collection().sids[0].approach_legs), (Fixes{"C"}));
}

// The pavement counter belongs to the collection and restarts with it, whereas the procedure and
// transition kinds belong to the nesting and stay.
TEST(AirportCollectorTest, TakingTheCollectionStartsAnEmptyOneAndKeepsTheNesting) {
  AirportCollector c;
  c.place(FacilityData{});
  c.place(RunwayData{});
  c.place(pave(1.0F));
  c.place(StarData{});
  c.place(enrouteTransition(""));
  JSONCollector done = c.takeCollection();
  EXPECT_TRUE(done.airport);
  EXPECT_EQ(done.pavment_state, 1);
  EXPECT_EQ(c.collection(), JSONCollector{});
  EXPECT_EQ(c.nesting().procedureKind, ProcedureKind::Arrival);
  EXPECT_EQ(c.nesting().transitionKind, TransitionKind::Enroute);
  // The next reply's runway starts at slot 0.
  c.place(RunwayData{});
  // The previous reply stopped at counter 1. A counter carried over would put this pavement in the
  // secondary blastpad.
  c.place(pave(9.0F));
  EXPECT_EQ(c.collection().runways[0].primary_blastpad, pave(9.0F));
}

// There is one airport per collection, so the last record wins.
TEST(AirportCollectorTest, AnotherAirportRecordReplacesTheFirst) {
  AirportCollector c;
  FacilityData a;
  a.icao = "KAAA";
  FacilityData b;
  b.icao = "KBBB";
  c.place(a);
  c.place(b);
  EXPECT_EQ(c.collection().airport->icao, "KBBB");
}

// Raw bytes are decoded by record name before being placed. An unknown name or a short buffer is
// logged and adds nothing.
TEST(AirportCollectorTest, IntakeDecodesBytesAndDropsUnknownOrShortRecords) {
  LogCapture log;
  AirportCollector c;
  ByteBuilder path;
  path.u32(2).i32(0).i32(0).u32(1).u32(2).u32(0).f32(20.0F);
  c.intake("PathData", path.span());
  ByteBuilder name;
  name.text("ALPHA", 32);
  c.intake("NameData", name.span());
  // One byte short of the 32 a name record needs, so the list stays at one entry.
  c.intake("NameData", name.span().first(31));
  c.intake("HelipadData", name.span());
  ASSERT_EQ(c.collection().taxi_paths.size(), 1U);
  EXPECT_EQ(c.collection().taxi_paths[0].end, 2U);
  ASSERT_EQ(c.collection().taxi_names.size(), 1U);
  EXPECT_EQ(c.collection().taxi_names[0].name, "ALPHA");
  EXPECT_TRUE(log.contains("warning Unable to determine the facility.type_name: HelipadData"));
  EXPECT_TRUE(log.contains("NameData needs 32 bytes, got 31"));
}

}  // namespace
}  // namespace aerohub
