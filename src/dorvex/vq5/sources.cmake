# The VQ5 recording container: byte I/O, codec descriptors, indexes, reader,
# writer, signatures and the key settings they share.
file(GLOB dorvex_vq5_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(dorvex PRIVATE ${dorvex_vq5_sources})
target_link_libraries(dorvex PRIVATE OpenSSL::Crypto)
