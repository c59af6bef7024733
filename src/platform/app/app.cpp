#include "platform/app/app.h"

namespace ka {
int RunApp(int, char**) { return 0; }
}  // namespace ka
