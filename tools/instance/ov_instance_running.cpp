// ov_instance_running: ends with 0 when a viewer of this user runs (it holds the single-instance
// lock "Ovelio", in the same place as the viewer started with this environment would take it),
// else with 1. For the run command, which must not disturb a viewer that runs already.
#include "platform/mutex/named_mutex.h"

int main() { return platform::NamedMutex::HeldNow("Ovelio") ? 0 : 1; }
