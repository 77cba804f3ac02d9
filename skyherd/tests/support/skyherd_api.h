// libSkyherd.so (Skyherd.dll) loaded by path, the way the client application loads it: every export bound by
// its exported name. Each load is fresh: the library is unloaded again when the object goes.
#ifndef SKYHERD_TESTS_SKYHERD_API_H
#define SKYHERD_TESTS_SKYHERD_API_H

#include <memory>
#include <string>

#include "skyherd.h"

namespace skyherd::test {

// The plain C exports, by name.
#define SKYHERD_C_EXPORTS(X)        \
  X(openSimConnect)                 \
  X(closeSimConnect)                \
  X(getNextDispatch)                \
  X(registerDataDefinition)         \
  X(injectAircraft)                 \
  X(injectAircraft2024)             \
  X(injectObject)                   \
  X(injectStaticAircraft)           \
  X(getRegisteredObjectId)          \
  X(removeAircraft)                 \
  X(setNavLights)                   \
  X(setLandingLights)               \
  X(setTaxiLights)                  \
  X(setBeaconLights)                \
  X(setStrobeLights)                \
  X(setGearUp)                      \
  X(setGearDown)                    \
  X(setSpoilersOn)                  \
  X(setSpoilersOff)                 \
  X(setFlaps)                       \
  X(retractFlaps)                   \
  X(setEngineShutdown)              \
  X(setThrottle10)                  \
  X(setThrottle40)                  \
  X(setThrottle90)                  \
  X(setThrottle100)                 \
  X(setThrottle)                    \
  X(setFreezeAIControl)             \
  X(setFreezeAIAltitude)            \
  X(setFreezeAIAttitude)            \
  X(updateAircraft)                 \
  X(updateAircraftGround)           \
  X(updateAircraftGroundAlternate)  \
  X(updateEngines)                  \
  X(updateFlightControls)           \
  X(updateNativeTrafficState)       \
  X(forceGearDown)                  \
  X(setReversersOn)                 \
  X(forceAltitude)                  \
  X(forcePitch)                     \
  X(setOnGround)                    \
  X(setEngineState)                 \
  X(setTrafficCallsign)             \
  X(updateCom1withSwap)             \
  X(updateCom1Direct)               \
  X(updateCom2)                     \
  X(updateXPNDR)                    \
  X(setBaro)                        \
  X(getAircraftData)                \
  X(getAircraftIdentity)            \
  X(getTrafficData)                 \
  X(getGroundAlt)                   \
  X(getPlaneAlt)                    \
  X(getGSXGateData)                 \
  X(gsxGetRemoteControl)            \
  X(gsxGetPushbackStatus)           \
  X(gsxGetStarted)                  \
  X(getGSXDisplayToolbar)           \
  X(gsxGetMenuStateUpdate)          \
  X(gsxGetMenuState)                \
  X(gsxSetRemoteControl)            \
  X(gsxSetMenuOpen)                 \
  X(gsxSetMenuChoice)               \
  X(enumerateSimObjectsAndLiveries) \
  X(isEnumerationComplete)          \
  X(isLiveryPresent)                \
  X(getInstalledLiveryCount)        \
  X(dumpInstalledLiveries)

// The four exports bound by their decorated names (on Windows, the platform compiler's).
#if defined(_WIN32)
#define SKYHERD_DECORATED_EXPORTS(X)                   \
  X(setEngineStartup, "?setEngineStartup@@YAHH@Z")     \
  X(updateCom1A380, "?updateCom1A380@@YAHH@Z")         \
  X(updateCom1MSFS2020, "?updateCom1MSFS2020@@YAHH@Z") \
  X(updateCom2MSFS2020, "?updateCom2MSFS2020@@YAHH@Z")
#else
#define SKYHERD_DECORATED_EXPORTS(X)               \
  X(setEngineStartup, "_Z16setEngineStartupi")     \
  X(updateCom1A380, "_Z14updateCom1A380i")         \
  X(updateCom1MSFS2020, "_Z18updateCom1MSFS2020i") \
  X(updateCom2MSFS2020, "_Z18updateCom2MSFS2020i")
#endif

class SkyherdApi {
 public:
  // Loads the library at `path` and binds every export; throws std::runtime_error naming what is
  // missing.
  explicit SkyherdApi(const std::string& path);
  // Unloads the library; throws nothing, but a library that stayed loaded is reported by unloaded().
  ~SkyherdApi();
  SkyherdApi(const SkyherdApi&) = delete;
  SkyherdApi& operator=(const SkyherdApi&) = delete;

  // True when no other handle keeps the library at `path` loaded.
  static bool unloaded(const std::string& path);
  [[nodiscard]] void* handle() const { return handle_; }

// A qualified name cannot be parenthesised.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define SKYHERD_MEMBER(name) decltype(&::name) name = nullptr;
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define SKYHERD_DECORATED_MEMBER(name, symbol) decltype(&::name) name = nullptr;
  SKYHERD_C_EXPORTS(SKYHERD_MEMBER)
  SKYHERD_DECORATED_EXPORTS(SKYHERD_DECORATED_MEMBER)
#undef SKYHERD_MEMBER
#undef SKYHERD_DECORATED_MEMBER

 private:
  void* handle_ = nullptr;
};

// The library this build made (SKYHERD_LIBRARY_PATH).
std::string libraryPath();

}  // namespace skyherd::test

#endif  // SKYHERD_TESTS_SKYHERD_API_H
