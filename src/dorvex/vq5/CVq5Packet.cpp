/*
 * Manages the two heap buffers of a packet, each with a flag that tells whether the packet must
 * free it, so one object can be refilled for packet after packet.
 */
#include "dorvex/vq5/CVq5Packet.h"

#include <cstdlib>

CVq5Packet::CVq5Packet() = default;

CVq5Packet::~CVq5Packet() {
    FreePayload();
    FreeDSData();
}

// Asks for at least one byte, so a null result means failure even for an empty payload. The size
// field is left to the caller.
bool CVq5Packet::MallocPayload(std::uint32_t n) {
    FreePayload();
    payload = static_cast<std::uint8_t*>(std::malloc(n ? n : 1));
    m_ownPayload = payload != nullptr;
    return m_ownPayload;
}

bool CVq5Packet::MallocDSData(std::uint32_t n) {
    FreeDSData();
    dsData = static_cast<std::uint8_t*>(std::malloc(n ? n : 1));
    m_ownDSData = dsData != nullptr;
    return m_ownDSData;
}

void CVq5Packet::FreePayload() {
    if (m_ownPayload) std::free(payload);
    payload = nullptr;
    m_ownPayload = false;
}

void CVq5Packet::FreeDSData() {
    if (m_ownDSData) std::free(dsData);
    dsData = nullptr;
    m_ownDSData = false;
}

void CVq5Packet::ResetData() {
    FreePayload();
    FreeDSData();
    word = 0;
    time = 0;
    size = 0;
    flags = 0;
    dsLength = 0;
}
