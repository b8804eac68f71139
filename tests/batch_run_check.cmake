# Runs the program with no display and an empty home folder: `--help` prints the usage to stdout
# and exits 0; a file that does not exist, alone or after /makebmp, exits non-zero with its name
# on stderr; `/makebmp` without a file is reported; a quote file and a damaged zip archive are
# refused with their names on stderr. None of these writes a settings file or
# anything else below the home folder, and none leaves a folder behind there or in the temporary
# folder (not even an empty one).
# Called with -DQUILLON=<path to the executable> -DWORK=<scratch folder> -DSAMPLE=<a Gerber file>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
file(MAKE_DIRECTORY ${WORK}/tmp)

function(run_quillon)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                --unset=QT_QPA_PLATFORM --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME
                --unset=KORVATH_HOME HOME=${WORK}/home XDG_RUNTIME_DIR=${WORK}/runtime
                TMPDIR=${WORK}/tmp
                ${QUILLON} ${ARGN}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
    set(rc "${rc}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK}/runtime)
# Private, as the toolkit asks of a runtime folder (it would make its own in TMPDIR otherwise).
file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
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

file(MAKE_DIRECTORY ${WORK}/plot)
# A real render: the hand-made sample board becomes a bitmap, the report says OK, status 0.
file(WRITE ${WORK}/plot/params.txt "Gerber=${SAMPLE}\noutput=${WORK}/plot/sample.bmp\ndpi=300\n")
run_quillon(/makebmp ${WORK}/plot/params.txt)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/plot/sample.bmp)
    message(FATAL_ERROR "/makebmp of the sample: status ${rc}, errors '${err}'")
endif()
file(READ ${WORK}/plot/sample.txt report)
if(NOT report MATCHES "^OK\nOutput in ")
    message(FATAL_ERROR "/makebmp of the sample: report '${report}'")
endif()

# A file that is not RS-274X: the report says Error and the status is not 0.
file(WRITE ${WORK}/plot/not-gerber.gbr "this is not a Gerber file\n")
file(WRITE ${WORK}/plot/bad.txt "Gerber=${WORK}/plot/not-gerber.gbr\noutput=${WORK}/plot/bad.bmp\n")
run_quillon(/makebmp ${WORK}/plot/bad.txt)
file(READ ${WORK}/plot/bad.txt.rep report)
if(rc EQUAL 0 OR NOT report MATCHES "^Error\n")
    message(FATAL_ERROR "/makebmp of a file that is not Gerber: status ${rc}, report '${report}'")
endif()

# A quote file and a damaged zip archive: refused with a message naming them, status not 0.
file(WRITE ${WORK}/plot/q.xml "<quote/>\n")
run_quillon(${WORK}/plot/q.xml)
if(rc EQUAL 0 OR NOT err MATCHES "q.xml")
    message(FATAL_ERROR "a quote file: status ${rc}, errors '${err}'")
endif()
file(WRITE ${WORK}/plot/x.zip "this is not a zip archive\n")
run_quillon(${WORK}/plot/x.zip)
if(rc EQUAL 0 OR NOT err MATCHES "x.zip")
    message(FATAL_ERROR "a damaged zip archive: status ${rc}, errors '${err}'")
endif()

file(GLOB_RECURSE written LIST_DIRECTORIES true ${WORK}/home/*)
if(written)
    message(FATAL_ERROR "a run without a display wrote into the home folder: ${written}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES true ${WORK}/tmp/*)
if(left)
    message(FATAL_ERROR "a run without a display left in the temporary folder: ${left}")
endif()
