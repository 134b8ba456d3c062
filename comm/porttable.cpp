/*
 * Holds the library's eight slots of port objects, each made through the line factory and kept for
 * the process's life. init takes the first empty slot, or else the first closed one, sets baud, no
 * parity and two stop bits, and opens through openOn, which records the errno and holder for
 * kestro_open_failure. open reopens on the first used slot; close only closes the port and leaves
 * its object in place. find and findRsus look ports up by handle for the other exports.
 */
#include "comm/porttable.h"

#include "comm/kestro.h"
#include "comm/posixserialline.h"

namespace kestro {

PortTable::PortTable(LineFactory makeLine) : makeLine_(std::move(makeLine)) {}

PortTable& PortTable::instance() {
    // Allocated and never deleted, so the table and its port objects outlive static destruction at
    // exit.
    static PortTable* table =
        new PortTable([] { return std::unique_ptr<SerialLine>(new PosixSerialLine); });
    return *table;
}

int32_t PortTable::init(const char* name, int32_t baud) {
    TSio* sio = nullptr;
    for (TSio*& slot : slots_) {
        if (slot == nullptr) {
            slot = new TSio(makeLine_());
            sio = slot;
            break;
        }
    }
    // With every slot used, a port object whose port is closed takes the new
    // port, so that a caller that closes before it opens again never runs out.
    if (sio == nullptr)
        sio = firstClosed();
    if (sio == nullptr) {
        // Clears the record so that kestro_open_failure does not report an older failure.
        lastOpenError_ = 0;
        lastOpenHolder_ = 0;
        return KESTRO_NO_SLOT;
    }
    sio->dcb.BaudRate = static_cast<uint32_t>(baud);
    sio->dcb.Parity = NOPARITY;
    sio->dcb.StopBits = TWOSTOPBITS;
    return openOn(*sio, name);
}

int32_t PortTable::initRsus(const char* name) {
    const int32_t result = init(name, kRsusBaud);
    // Only a positive handle is recorded; a failed rsus init keeps the previous rsus handle.
    if (result > 0)
        rsusHandle_ = result;
    return result;
}

int32_t PortTable::open(const char* name, int32_t baud) {
    // open reopens on the first used slot; if that port is still open, OpenPort leaves it as it is
    // and its existing handle comes back.
    TSio* sio = firstUsed();
    if (sio == nullptr)
        return KESTRO_NO_PORT;
    sio->dcb.BaudRate = static_cast<uint32_t>(baud);
    return openOn(*sio, name);
}

int32_t PortTable::openOn(TSio& sio, const char* name) {
    sio.OpenPort(name);
    const bool opened = sio.portHandle > 0;
    lastOpenError_ = opened ? 0 : sio.openError;
    lastOpenHolder_ = opened ? 0 : sio.openHolder;
    return opened ? sio.portHandle : KESTRO_OPEN_FAILED;
}

int32_t PortTable::close(int32_t handle) {
    TSio* sio = find(handle);
    if (sio == nullptr)
        return KESTRO_CLOSE_FAILED;
    // The port object stays in its slot with handle -1, where firstClosed can reuse it.
    sio->ClosePort();
    return KESTRO_OK;
}

TSio* PortTable::find(int32_t handle) const {
    for (TSio* slot : slots_) {
        if (slot != nullptr && slot->portHandle == handle)
            return slot;
    }
    return nullptr;
}

TSio* PortTable::findRsus() const {
    for (TSio* slot : slots_) {
        // The non-negative check keeps a closed slot (-1) from matching.
        if (slot != nullptr && slot->portHandle >= 0 && slot->portHandle == rsusHandle_)
            return slot;
    }
    return nullptr;
}

TSio* PortTable::firstClosed() const {
    for (TSio* slot : slots_) {
        // A handle of 0 (never opened) or -1 (closed) means the slot holds no open port.
        if (slot != nullptr && slot->portHandle <= 0)
            return slot;
    }
    return nullptr;
}

TSio* PortTable::firstUsed() const {
    for (TSio* slot : slots_) {
        if (slot != nullptr)
            return slot;
    }
    return nullptr;
}

} // namespace kestro
