/*
 * Entry point: runs the shell and returns 0 if run comes back.
 */
#include "lib.h"

namespace velstrand {

void app_main() {
    run();
}

}  // namespace velstrand

int main() {
    velstrand::app_main();
    return 0;
}
