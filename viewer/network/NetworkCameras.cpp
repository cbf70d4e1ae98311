/*
 * A function-local static holds the one table, built at first call.
 */
#include "viewer/network/NetworkCameras.h"

NetworkCameraTable& NetworkCameras() {
    static NetworkCameraTable table{};
    return table;
}
