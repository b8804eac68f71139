# Runs `quillon --version` with no display and an empty home folder, and checks that it prints
# the version and leaves the home folder empty (no settings read or written).
# Called with -DQUILLON=<path to the executable> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
            --unset=XDG_CONFIG_HOME --unset=KORVATH_HOME HOME=${WORK}/home ${QUILLON} --version
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 30)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "quillon --version exited with ${rc}: ${err}")
endif()
if(NOT out MATCHES "^Quillon [0-9]+\\.[0-9]+\\.[0-9]+\n$")
    message(FATAL_ERROR "unexpected version output: '${out}'")
endif()
file(GLOB_RECURSE touched LIST_DIRECTORIES true ${WORK}/home/*)
if(touched)
    message(FATAL_ERROR "quillon --version wrote into the home folder: ${touched}")
endif()
