#pragma once

namespace dvrsim {

// A loopback port on which nothing listens (bound once, then released), for
// tests of what a client does when no device answers.
int UnusedLoopbackPort();

}  // namespace dvrsim
