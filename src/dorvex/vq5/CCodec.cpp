/*
 * Stores a codec's id and replaces its extra data as a whole.
 */
#include "dorvex/vq5/CCodec.h"

#include <cstring>
#include <new>

CCodec::CCodec(int codecId) : m_id(codecId) {}

CCodec::~CCodec() = default;

bool CCodec::AllocateExtraData(const void* data, int size) {
    if (size < 0) return false;
    try {
        // Built aside and swapped in last, so a failed allocation leaves the former extra data
        // intact.
        std::vector<std::uint8_t> extra(static_cast<std::size_t>(size));
        if (data && size > 0) std::memcpy(extra.data(), data, static_cast<std::size_t>(size));
        m_extra.swap(extra);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
