// Connection exports: port slots, opening and closing, the version text.

#include "comm/kestro.h"
#include "comm/porttable.h"

using kestro::PortTable;

namespace {
constexpr char kVersion[] = "Version: " KESTRO_VERSION;
}

extern "C" {

int32_t KESTRO_API kestro_init(const char* port, int32_t baud) {
    return PortTable::instance().init(port, baud);
}

int32_t KESTRO_API kestro_init_rsus(const char* port) {
    return PortTable::instance().initRsus(port);
}

int32_t KESTRO_API kestro_open(const char* port, int32_t baud) {
    return PortTable::instance().open(port, baud);
}

int32_t KESTRO_API kestro_close(int32_t handle) {
    return PortTable::instance().close(handle);
}

int32_t KESTRO_API kestro_hangup_read(int32_t handle, uint8_t* hungUp) {
    // A closed slot keeps -1 as its handle; it holds no port to ask about.
    const kestro::TSio* sio = PortTable::instance().find(handle);
    if (sio == nullptr || sio->portHandle <= 0)
        return KESTRO_NO_PORT;
    if (hungUp != nullptr)
        *hungUp = sio->HungUp() ? 1 : 0;
    return KESTRO_OK;
}

int32_t KESTRO_API kestro_open_failure(int32_t* error, int32_t* holder) {
    const PortTable& table = PortTable::instance();
    if (error != nullptr)
        *error = table.lastOpenError();
    if (holder != nullptr)
        *holder = table.lastOpenHolder();
    return KESTRO_OK;
}

const char* KESTRO_API kestro_version(void) {
    return kVersion;
}

} // extern "C"
