// Thread-sanitizer builds only: linked into every target.
//
// QProcess starts a program with clone(CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory, on the starting thread's own thread-local
// state, until it execs. The sanitizer's clone interceptor takes every
// clone for a fork and does its fork bookkeeping for the child inside that
// child, where it lands in the parent's state: the starting thread's
// counters and slot are left off balance, and its later locks went
// unrecorded, so a test that had started a program reported races between
// accesses made under one mutex. A clone that shares the memory therefore
// goes straight to the C library; any other clone still goes through the
// sanitizer.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

namespace {

using TsanCloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

TsanCloneFunction TsanCloneOfTheCLibrary() {
    void* library = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return library ? reinterpret_cast<TsanCloneFunction>(dlsym(library, "clone")) : nullptr;
}

}  // namespace

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
    // The optional arguments are read whether given or not, as the C
    // library's own clone does.
    va_list more;
    va_start(more, arg);
    pid_t* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    pid_t* childTid = va_arg(more, pid_t*);
    va_end(more);
    static const TsanCloneFunction sanitizer = reinterpret_cast<TsanCloneFunction>(dlsym(RTLD_NEXT, "clone"));
    static const TsanCloneFunction library = TsanCloneOfTheCLibrary();
    const TsanCloneFunction to = (flags & CLONE_VM) != 0 && library ? library : sanitizer;
    return to(fn, stack, flags, arg, parentTid, tls, childTid);
}
