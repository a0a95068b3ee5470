# Every source folder is one static library of the same name (kv_<folder>),
# built from all of its .cpp files, so a new file needs no edit here.
# Headers are included from the source root: #include "db/tfile.h".
# kv_library(NAME name [EXCLUDE file...] [SOURCES file...] [DEPS lib...])
function(kv_library)
  cmake_parse_arguments(A "" "NAME" "EXCLUDE;SOURCES;DEPS" ${ARGN})
  if(A_SOURCES)
    set(srcs)
    foreach(f ${A_SOURCES})
      list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(f ${A_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  if(srcs)
    add_library(${A_NAME} STATIC ${srcs})
    target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  else()
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
  endif()
endfunction()

# kv_program(target): one of the programs a board runs. The C++ runtime is
# linked in (unless a sanitizer brings its own): a run started by cron or a
# board's event script then spends no millisecond binding libstdc++ symbols
# at start, the larger part of a short run's start-up.
function(kv_program target)
  if(KV_STATIC_LIBSTDCXX AND NOT KV_SANITIZE AND NOT KV_TSAN AND NOT KV_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
