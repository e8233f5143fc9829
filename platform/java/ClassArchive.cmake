# Makes the class-data archive of the stand-in's jar (see CMakeLists.txt here), run by the build as
# cmake -DJAVA=... -DJAR=... -DARCHIVE=... -DFLAGS=... -P ClassArchive.cmake. A VM that cannot make
# or map one (no JDK archive to build on, an old JDK) leaves none: the hosts then start without it,
# and the build goes on.
separate_arguments(flags NATIVE_COMMAND "${FLAGS}")
set(part ${ARCHIVE}.part)
file(REMOVE ${part})
execute_process(COMMAND ${JAVA} ${flags} -XX:ArchiveClassesAtExit=${part} -cp ${JAR}
                        gamebox.device.ArchiveTraining ${JAR}
                RESULT_VARIABLE made OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(made EQUAL 0 AND EXISTS ${part})
  # The VM aborts on a truncated archive: the build hands over only one the VM has mapped.
  execute_process(COMMAND ${JAVA} ${flags} -Xshare:on -XX:SharedArchiveFile=${part} -cp ${JAR}
                          gamebox.device.ArchiveTraining
                  RESULT_VARIABLE mapped OUTPUT_VARIABLE checkOut ERROR_VARIABLE checkOut)
  string(APPEND out "${checkOut}")
endif()
if(made EQUAL 0 AND mapped EQUAL 0)
  file(RENAME ${part} ${ARCHIVE})
else()
  file(REMOVE ${part} ${ARCHIVE})
  message(STATUS "No class-data archive for ${JAR}; the VM starts without one.\n${out}")
endif()
