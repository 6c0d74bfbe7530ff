/*
 * Makes each packet together with its own malloc'd data block and frees the two together.
 */
#include "dorvex/media/DataPacket.h"

#include <cstdlib>
#include <new>

DATA_PACKET* CDataPacketAllocator::get(uint32_t size) {
    auto* packet = new (std::nothrow) DATA_PACKET;
    if (!packet) return nullptr;
    // malloc(0) may return null, which would look like a failure.
    packet->data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!packet->data) {
        delete packet;
        return nullptr;
    }
    packet->size = size;
    return packet;
}

void CDataPacketAllocator::put(DATA_PACKET* packet) {
    if (!packet) return;
    std::free(packet->data);
    delete packet;
}
