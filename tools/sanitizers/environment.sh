# The run-time options of the sanitizer builds, for the suite
# (scripts/test.sh), the soak (scripts/soak.sh) and a program started by
# hand: . tools/sanitizers/environment.sh
# Every report ends the process with an error; the suppression files name
# only libraries we do not own, each with its reason.
_velmora_sanitizers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=0:check_initialization_order=1:strict_init_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$_velmora_sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$_velmora_sanitizers/ubsan.supp}
# ignore_noninstrumented_modules: see tsan.supp (what Qt does with its own
# memory on its own threads counts only where our code takes part).
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$_velmora_sanitizers/tsan.supp:print_suppressions=0}
unset _velmora_sanitizers
