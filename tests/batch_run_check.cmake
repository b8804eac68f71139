# Runs the program with no display and an empty home folder: `--help` prints the usage to stdout
# and exits 0; a file that does not exist, alone or after /makebmp, exits non-zero with its name
# on stderr; `/makebmp` without a file is reported. None of these writes a settings file or
# anything else below the home folder.
# Called with -DQUILLON=<path to the executable> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)

function(run_quillon)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                --unset=QT_QPA_PLATFORM --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME
                --unset=KORVATH_HOME HOME=${WORK}/home XDG_RUNTIME_DIR=${WORK}/runtime
                ${QUILLON} ${ARGN}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
    set(rc "${rc}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK}/runtime)
run_quillon(--help)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Command line arguments:\n/help\n")
    message(FATAL_ERROR "quillon --help: status ${rc}, output '${out}', errors '${err}'")
endif()

run_quillon(${WORK}/missing-board.gbr)
if(rc EQUAL 0 OR NOT err MATCHES "missing-board.gbr")
    message(FATAL_ERROR "a missing file: status ${rc}, errors '${err}'")
endif()

run_quillon(/makebmp ${WORK}/missing-plot.txt)
if(rc EQUAL 0 OR NOT err MATCHES "missing-plot.txt")
    message(FATAL_ERROR "/makebmp of a missing file: status ${rc}, errors '${err}'")
endif()

run_quillon(/makebmp)
if(rc EQUAL 0 OR NOT err MATCHES "makebmp without file argument")
    message(FATAL_ERROR "/makebmp alone: status ${rc}, errors '${err}'")
endif()

file(GLOB_RECURSE written ${WORK}/home/*)
if(written)
    message(FATAL_ERROR "a run without a display wrote into the home folder: ${written}")
endif()
