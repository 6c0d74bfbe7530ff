/*
 * Resolves a host name to an IPv4 address without tying the caller to a slow resolver. LookUpIPv4
 * answers dotted addresses itself and hands names to a detached thread, which runs the test hook
 * or the system lookup and publishes its answer in a shared Pending. The caller polls that state
 * until it is finished, giveUp holds or the limit passes. The output address is written only when
 * the result is Found.
 */
#include "platform/http/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

// The longest wait between two checks of giveUp and the limit.
constexpr std::chrono::milliseconds kLook{10};

std::mutex& HookMutex() {
    static auto* m = new std::mutex;  // never destroyed: late resolver threads may still ask
    return *m;
}

// Callers must hold HookMutex while they use the reference.
HostLookupHook& Hook() {
    static auto* hook = new HostLookupHook;
    return *hook;
}

bool SystemLookUp(const std::string& host, std::string& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0) return false;
    for (addrinfo* p = result; p; p = p->ai_next) {
        if (p->ai_family != AF_INET || !p->ai_addr) continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<sockaddr_in*>(p->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
            address = text;
            break;
        }
    }
    freeaddrinfo(result);
    // Success is judged by the text alone, so address must come in empty.
    return !address.empty();
}

// What the resolver's thread and the waiting caller share.
struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool found = false;
    std::string address;
};

}  // namespace

HostLookup LookUpIPv4(const std::string& host, std::string& address, const std::function<bool()>& giveUp,
                      std::chrono::milliseconds limit) {
    in_addr dotted{};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
        address = host;
        return HostLookup::Found;
    }
    if (host.empty()) return HostLookup::Failed;
    HostLookupHook hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        // Copied under the lock and called later without it, so a slow hook does not block other
        // lookups or a change of hook.
        hook = Hook();
    }
    // Owned by both sides: if the caller gives up and returns, the thread can still store its
    // answer, and the last owner frees it.
    auto pending = std::make_shared<Pending>();
    try {
        std::thread([pending, host, hook = std::move(hook)] {
            std::string found;
            const bool ok = hook ? hook(host, found) : SystemLookUp(host, found);
            // Locked only after the lookup is over, so the caller's polling is not held up while
            // the name is being resolved.
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->found = ok && !found.empty();
            pending->address = std::move(found);
            pending->finished = true;
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // The system could not start a thread; the caller sees this as a failed lookup, not as an
        // exception.
        return HostLookup::Failed;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> lock(pending->mutex);
    // A finished answer is looked at first, so it counts even if the limit has passed in the
    // meantime. giveUp runs with the mutex held, which delays the thread's answer until the next
    // wait.
    while (!pending->finished) {
        if (giveUp && giveUp()) return HostLookup::GaveUp;
        if (limit.count() > 0 && std::chrono::steady_clock::now() >= end) return HostLookup::GaveUp;
        pending->done.wait_for(lock, kLook);
    }
    if (!pending->found) return HostLookup::Failed;
    address = pending->address;
    return HostLookup::Found;
}

void SetHostLookupHookForTests(HostLookupHook hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
}

}  // namespace platform
