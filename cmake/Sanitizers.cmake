# Sanitizer builds: -DGAMEBOX_SANITIZE=address (ASan with UBSan) or thread (TSan), each in a build
# folder of its own (`make test SANITIZE=address` uses build-asan, `SANITIZE=thread` build-tsan).
# Every target is instrumented. The runtime options and suppressions are built into the programs
# that host the JVM (tools/host/sanitizer_defaults.h), so a test binary run by hand behaves as
# under ctest.
set(GAMEBOX_SANITIZE "" CACHE STRING "Sanitizer build: address (ASan+UBSan), thread (TSan) or empty")
set_property(CACHE GAMEBOX_SANITIZE PROPERTY STRINGS "" address thread)
set(GAMEBOX_SANITIZER_RUNTIME "")

if(GAMEBOX_SANITIZE STREQUAL "")
  return()
elseif(GAMEBOX_SANITIZE STREQUAL "address")
  set(_flags -fsanitize=address,undefined -fno-omit-frame-pointer)
  set(_runtime libasan.so)
  # GCC's flow analysis of instrumented code warns of uninitialised members deep inside the
  # standard library (std::regex's std::function states) that are not.
  add_compile_options(-Wno-maybe-uninitialized)
elseif(GAMEBOX_SANITIZE STREQUAL "thread")
  set(_flags -fsanitize=thread)
  set(_runtime libtsan.so)
else()
  message(FATAL_ERROR "GAMEBOX_SANITIZE must be address, thread or empty, not '${GAMEBOX_SANITIZE}'")
endif()

add_compile_options(${_flags})
add_link_options(${_flags})

# A program that is not instrumented (the `java` launcher) can load the instrumented library only
# with the sanitizer runtime preloaded; the tests that start one preload this.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_runtime}
                OUTPUT_VARIABLE GAMEBOX_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
message(STATUS "Sanitizer build: ${GAMEBOX_SANITIZE} (${GAMEBOX_SANITIZER_RUNTIME})")
