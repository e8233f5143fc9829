# Every dependency is a Debian package (scripts/setup-deps.sh), found the standard way.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
# Boost's own package file (CMake 3.30 dropped its search module; older ones try the file first).
if(POLICY CMP0167)
  cmake_policy(SET CMP0167 NEW)
endif()
find_package(Boost REQUIRED)
find_package(tinyxml2 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(PkgConfig REQUIRED)

# RapidJSON and cpp-httplib are header-only; wrap them as interface targets.
find_package(RapidJSON REQUIRED)
if(NOT TARGET RapidJSON)
  add_library(RapidJSON INTERFACE)
  target_include_directories(RapidJSON INTERFACE ${RapidJSON_INCLUDE_DIRS} ${RAPIDJSON_INCLUDE_DIRS})
endif()
# Debian builds cpp-httplib as a shared library with a pkg-config file.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(httplib::httplib ALIAS PkgConfig::HTTPLIB)

# libdeflate unpacks whole archive files in one call; libzip and PhysFS are only the benchmark's
# yardsticks.
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
add_library(libdeflate::libdeflate ALIAS PkgConfig::LIBDEFLATE)
pkg_check_modules(LIBZIP QUIET IMPORTED_TARGET libzip)
pkg_check_modules(PHYSFS QUIET IMPORTED_TARGET physfs)

find_package(box2d QUIET)
if(NOT TARGET box2d::box2d)
  find_library(BOX2D_LIBRARY box2d REQUIRED)
  find_path(BOX2D_INCLUDE_DIR box2d/box2d.h REQUIRED)
  add_library(box2d::box2d UNKNOWN IMPORTED)
  set_target_properties(box2d::box2d PROPERTIES IMPORTED_LOCATION ${BOX2D_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${BOX2D_INCLUDE_DIR})
endif()

# SpiderMonkey: whichever of the two supported versions the release has (102 on Debian 12, 128 on
# 13). Only platform/script/ sees the difference, in its own header.
pkg_search_module(MOZJS REQUIRED IMPORTED_TARGET mozjs-128 mozjs-102)
message(STATUS "SpiderMonkey: ${MOZJS_MODULE_NAME} ${MOZJS_VERSION}")
add_library(MozJS INTERFACE)
target_link_libraries(MozJS INTERFACE PkgConfig::MOZJS)
# GCC 12 takes the engine's stack rooting (a local linked into the context) for a dangling pointer.
target_compile_options(MozJS INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

# The JDK: JAVA_HOME when set, else the default one (the javac on PATH), since Debian's
# default-java link exists only with the default-jdk package.
if(NOT DEFINED ENV{JAVA_HOME})
  find_program(GAMEBOX_JAVAC javac)
  if(GAMEBOX_JAVAC)
    file(REAL_PATH ${GAMEBOX_JAVAC} _javac)
    cmake_path(GET _javac PARENT_PATH _jdk)
    cmake_path(GET _jdk PARENT_PATH _jdk)
    set(JAVA_HOME ${_jdk})
    set(ENV{JAVA_HOME} ${_jdk})
  endif()
endif()
find_package(Java 17 REQUIRED COMPONENTS Development)
# The headless JDK has no AWT: ask for the headers and the JVM only.
find_package(JNI REQUIRED COMPONENTS JVM)
include(UseJava)
if(NOT TARGET JNI::JNI)
  add_library(JNI::JNI INTERFACE IMPORTED)
  target_include_directories(JNI::JNI INTERFACE ${JNI_INCLUDE_DIRS})
endif()
# Only hosts (tests, runner) link the JVM; the library gets it from JNI_OnLoad.
add_library(gamebox_jvm INTERFACE)
target_include_directories(gamebox_jvm INTERFACE ${JNI_INCLUDE_DIRS})
target_link_libraries(gamebox_jvm INTERFACE ${JAVA_JVM_LIBRARY})
