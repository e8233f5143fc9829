# Every dependency is a Debian package (scripts/setup-deps.sh), found the standard way.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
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

pkg_check_modules(MOZJS REQUIRED IMPORTED_TARGET mozjs-102)
add_library(MozJS INTERFACE)
target_link_libraries(MozJS INTERFACE PkgConfig::MOZJS)
# GCC 12 takes the engine's stack rooting (a local linked into the context) for a dangling pointer.
target_compile_options(MozJS INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

# The JDK: FindJNI needs JAVA_HOME when no default-java link exists.
if(NOT DEFINED ENV{JAVA_HOME})
  file(GLOB _jdks /usr/lib/jvm/java-17-openjdk-*)
  if(_jdks)
    list(GET _jdks 0 _jdk)
    set(JAVA_HOME ${_jdk})
    set(ENV{JAVA_HOME} ${_jdk})
  endif()
endif()
find_package(Java 17 REQUIRED COMPONENTS Development)
find_package(JNI REQUIRED)
include(UseJava)
if(NOT TARGET JNI::JNI)
  add_library(JNI::JNI INTERFACE IMPORTED)
  target_include_directories(JNI::JNI INTERFACE ${JNI_INCLUDE_DIRS})
endif()
# Only hosts (tests, runner) link the JVM; the library gets it from JNI_OnLoad.
add_library(gamebox_jvm INTERFACE)
target_include_directories(gamebox_jvm INTERFACE ${JNI_INCLUDE_DIRS})
target_link_libraries(gamebox_jvm INTERFACE ${JAVA_JVM_LIBRARY})
