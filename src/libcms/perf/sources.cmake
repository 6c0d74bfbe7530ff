# Processor, memory, network and disk figures from /proc and statvfs.
target_sources(cms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PerfCounters.cpp)
