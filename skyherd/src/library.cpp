#include "library.h"

namespace skyherd {

Library& library() {
  // Lives until the library is unloaded, when its destructor closes a connection left open.
  static Library instance;
  return instance;
}

}  // namespace skyherd
