# Packs the sample archives from their source folders with the zpk tool on every default build:
# assets/src/script/ -> assets/script.zpk, assets/src/res/ -> assets/res.zpk.
if(NOT TARGET zpk)
  return()
endif()
set(gamebox_archive_outputs "")
foreach(archive script res)
  set(src_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/${archive})
  set(out ${CMAKE_CURRENT_SOURCE_DIR}/${archive}.zpk)
  file(GLOB_RECURSE archive_sources CONFIGURE_DEPENDS ${src_dir}/*)
  add_custom_command(
    OUTPUT ${out}
    COMMAND $<TARGET_FILE:zpk> pack ${src_dir} ${out}
    DEPENDS zpk ${archive_sources}
    COMMENT "Packing ${archive}.zpk"
    VERBATIM)
  list(APPEND gamebox_archive_outputs ${out})
endforeach()
add_custom_target(gamebox_archives ALL DEPENDS ${gamebox_archive_outputs})
