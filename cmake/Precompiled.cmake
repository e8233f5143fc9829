# Precompiled headers for the targets whose sources spend most of their compile time parsing the
# same headers again: the game box's code (the engine stand-in's node, action and widget headers)
# and the test programs (GoogleTest and the harness besides). Each list holds only headers that
# every such source may see; a source still includes what it uses, so a build without them
# (-DGAMEBOX_PCH=OFF) compiles the same. The tests share one precompiled header: their flags are
# alike, so one is made and the others reuse it.
option(GAMEBOX_PCH "Precompile the heavy common headers" ON)

set(gamebox_pch_std <algorithm> <functional> <map> <memory> <string> <unordered_map> <vector>)
set(gamebox_pch_engine
  ${CMAKE_SOURCE_DIR}/platform/engine/Director.h
  ${CMAKE_SOURCE_DIR}/platform/engine/Actions.h
  ${CMAKE_SOURCE_DIR}/platform/engine/Sprite.h
  ${CMAKE_SOURCE_DIR}/platform/engine/Scene.h
  ${CMAKE_SOURCE_DIR}/platform/engine/Label.h
  ${CMAKE_SOURCE_DIR}/platform/engine/Log.h
  ${CMAKE_SOURCE_DIR}/platform/engine/ui/Widgets.h)

function(gamebox_precompile_layer target)
  if(GAMEBOX_PCH AND TARGET ${target})
    target_precompile_headers(${target} PRIVATE ${gamebox_pch_std} ${gamebox_pch_engine})
  endif()
endfunction()

# The first test program makes the tests' header; the others reuse it.
set_property(GLOBAL PROPERTY GAMEBOX_TEST_PCH_OWNER "")
function(gamebox_precompile_test target)
  if(NOT GAMEBOX_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY GAMEBOX_TEST_PCH_OWNER)
  if(owner STREQUAL "")
    target_precompile_headers(${target} PRIVATE ${gamebox_pch_std} <gtest/gtest.h>
      ${CMAKE_SOURCE_DIR}/tests/support/harness.h ${gamebox_pch_engine})
    set_property(GLOBAL PROPERTY GAMEBOX_TEST_PCH_OWNER ${target})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
