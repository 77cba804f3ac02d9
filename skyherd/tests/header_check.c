/* The public header is plain C as well: the records, their size checks and the C exports compile in
 * a C translation unit. */
#include "skyherd.h"

int32_t (*const kOpen)(void) = openSimConnect;
OwnAircraftData (*const kOwnAircraft)(void) = getAircraftData;
int32_t (*const kNativeState)(int32_t, const NativeTrafficState*) = updateNativeTrafficState;
