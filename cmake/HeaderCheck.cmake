# Every project header compiles on its own: one generated source per header includes it alone
# (twice, so a missing include guard shows too), and the sources build into an object library
# that is part of the default build. A header that leans on its includer's includes fails the
# build here, under the project's warnings, before anyone else trips over it.
set(vk_header_check_dirs engine sdk wire core analytics game network server autoplay app tools tests/support)
set(vk_header_check_srcs "")
foreach(dir ${vk_header_check_dirs})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  foreach(header ${headers})
    set(src ${CMAKE_BINARY_DIR}/header_check/${header}.cpp)
    # Rewritten only when the text changes, so a re-run of CMake rebuilds nothing.
    file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
    list(APPEND vk_header_check_srcs ${src})
  endforeach()
endforeach()

add_library(vk_header_check OBJECT ${vk_header_check_srcs})
# Include paths and definitions of every layer; nothing is linked.
foreach(lib vk_app vk_autoplay vk_tools vk_server vk_network vk_wire vk_game vk_analytics vk_core vk_sdk vk_engine)
  if(TARGET ${lib})
    target_link_libraries(vk_header_check PRIVATE ${lib})
  endif()
endforeach()
target_link_libraries(vk_header_check PRIVATE PkgConfig::HTTPLIB GTest::gtest GTest::gmock)
# Declarations only: no optimiser or debug info needed to prove a header is whole.
target_compile_options(vk_header_check PRIVATE -O0 -g0)
